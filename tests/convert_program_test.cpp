// velmora-convert as a user or a script runs it: arguments, output streams,
// exit status, the JSON Lines contract and the locale's decimal separator.
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where the program's standard streams lead instead of the files that
// Convert fills and reads back, and how it is started.
struct Plumbing {
  int in = -1;                     // a descriptor for standard input, shared with the test
  int out = -1;                    // a descriptor for standard output
  int err = -1;                    // a descriptor for standard error
  bool sigpipeIgnored = false;     // SIGPIPE ignored, as some supervisors start their children
  std::vector<int> ignored;        // further signals ignored, as a shell starts a background job
  std::vector<std::string> under;  // a command the program runs under (prlimit ...)
};

// Starts velmora-convert with `args` and `env` (NAME=value; a C-locale
// environment when empty), its streams opened on `in`, `out` and `err`
// unless `plumbing` says otherwise.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& in,
            const fs::path& out, const fs::path& err, const Plumbing& plumbing) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (plumbing.in >= 0) {
    posix_spawn_file_actions_adddup2(&actions, plumbing.in, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  }
  if (plumbing.out >= 0) {
    posix_spawn_file_actions_adddup2(&actions, plumbing.out, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (plumbing.err >= 0) {
    posix_spawn_file_actions_adddup2(&actions, plumbing.err, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  std::vector<std::string> argStrings = plumbing.under;
  argStrings.push_back(VELMORA_CONVERT);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings{"LC_ALL=C", "PATH=/usr/bin:/bin"};
  if (!env.empty()) envStrings = env;
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) envStrings.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  // An ignored signal stays ignored across exec; a default one is set so.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  if (plumbing.sigpipeIgnored) {
    sigaction(SIGPIPE, &ignore, &previous);
  } else {
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  std::vector<struct sigaction> before(plumbing.ignored.size());
  for (size_t i = 0; i < plumbing.ignored.size(); ++i) sigaction(plumbing.ignored[i], &ignore, &before[i]);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  if (plumbing.sigpipeIgnored) sigaction(SIGPIPE, &previous, nullptr);
  for (size_t i = 0; i < plumbing.ignored.size(); ++i) sigaction(plumbing.ignored[i], &before[i], nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Starts velmora-convert with its standard input and output on two pipes:
// the test writes requests[1] and reads answers[0]; the program's ends are
// closed here. False when a pipe could not be made.
bool StartPiped(const std::vector<std::string>& args, const fs::path& err, Plumbing plumbing, int requests[2],
                int answers[2], pid_t& pid) {
  if (pipe2(requests, O_CLOEXEC) != 0) return false;
  if (pipe2(answers, O_CLOEXEC) != 0) return false;
  plumbing.in = requests[0];
  plumbing.out = answers[1];
  pid = Start(args, {}, "", "", err, plumbing);
  close(requests[0]);
  close(answers[1]);
  return true;
}

int WaitFor(pid_t pid) {
  int status;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs velmora-convert with `args`, `input` on standard input and `env`
// (NAME=value; a C-locale environment when empty).
ProgramRun Convert(const std::vector<std::string>& args, const std::string& input = "",
                   const std::vector<std::string>& env = {}, const Plumbing& plumbing = {}) {
  const fs::path dir = fs::temp_directory_path() / ("velmora-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "in", out = dir / "out", err = dir / "err";
  std::ofstream(in, std::ios::binary) << input;
  ProgramRun run;
  run.status = WaitFor(Start(args, env, in, out, err, plumbing));
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  fs::remove_all(dir);
  return run;
}

struct OneShotCase {
  std::vector<std::string> args;
  int status;
  std::string out, err;
};

void PrintTo(const OneShotCase& c, std::ostream* os) { *os << testing::PrintToString(c.args); }

class OneShot : public testing::TestWithParam<OneShotCase> {};

TEST_P(OneShot, PrintsResultsMessagesAndFailures) {
  const OneShotCase& c = GetParam();
  const ProgramRun run = Convert(c.args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, OneShot,
    testing::Values(
        OneShotCase{{"--dbm", "37", "--watts", "5"}, 0, "Dbw: 5.01187233627272\nDbm: 36.9897000433602\n", ""},
        OneShotCase{{"--watts=5", "--dbm=37"}, 0, "Dbw: 5.01187233627272\nDbm: 36.9897000433602\n", ""},
        OneShotCase{{"--dbm", "-30"}, 0, "Dbw: 1E-6\n", ""},
        OneShotCase{{"--version"}, 0, "velmora-convert " VELMORA_VERSION "\n", ""},
        OneShotCase{{"--dbm", "37", "--version"}, 0, "velmora-convert " VELMORA_VERSION "\n", ""},
        OneShotCase{{"--watts", "0.001"}, 0, "Dbm: -2.35431510388986E-19\n", ""},
        OneShotCase{{"--dbm", "37", "--watts", "-1"}, 0, "Dbw: 5.01187233627272\n", "Dbw 不能为负数\n"},
        OneShotCase{{"--dbm", "10000", "--watts", "1"}, 1, "", "Dbm最大允许输入的数值为9999\n"},
        OneShotCase{{"--dbm", "-10000"}, 1, "", "Dbm最小允许输入的数值为-9999\n"},
        OneShotCase{{"--dbm", ""}, 1, "", "请输入需要转换的数值\n"},
        OneShotCase{
            {"--dbm", "37", "--watts", "0"}, 2, "Dbw: 5.01187233627272\n", "Floating point division by zero.\n"},
        OneShotCase{{"--watts", "1e4930"}, 2, "", "Floating point overflow.\n"},
        OneShotCase{{"--dbm", "--", "--watts", "1"}, 2, "", "'--' is not a valid floating point value.\n"},
        OneShotCase{{"--dbm", " 1 2 "}, 2, "", "' 1 2 ' is not a valid floating point value.\n"},
        OneShotCase{{"--dbm", "37", "--"}, 0, "Dbw: 5.01187233627272\n", ""},
        OneShotCase{{"--jsonl", "--"}, 0, "", ""}));

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << testing::PrintToString(c.args); }

class WrongUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(WrongUsage, ExitsWith64AndAUsageText) {
  const ProgramRun run = Convert(GetParam().args);
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Usage: velmora-convert"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(OneShot, WrongUsage,
                         testing::Values(UsageCase{"NoArgument", {}}, UsageCase{"DbmWithoutText", {"--dbm"}},
                                         UsageCase{"UnknownOption", {"--frequency", "1"}},
                                         UsageCase{"DbmTwice", {"--dbm", "1", "--dbm", "2"}},
                                         UsageCase{"JsonLinesWithDbm", {"--jsonl", "--dbm", "1"}},
                                         UsageCase{"BareNumber", {"37"}}, UsageCase{"OptionWithSuffix", {"--dbmx=1"}},
                                         UsageCase{"LineLimitZero", {"--jsonl", "--max-line-bytes", "0"}},
                                         UsageCase{"LineLimitWithUnit", {"--jsonl", "--max-line-bytes=12k"}},
                                         UsageCase{"LineLimitWithoutNumber", {"--jsonl", "--max-line-bytes"}},
                                         UsageCase{"LineLimitInOneShot", {"--dbm", "1", "--max-line-bytes", "10"}},
                                         UsageCase{"LineLimitTooLarge",
                                                   {"--jsonl", "--max-line-bytes", "99999999999999999999999"}},
                                         UsageCase{"LineModeWithWatts", {"--dbm", "-", "--watts", "1"}},
                                         UsageCase{"TwoLineModes", {"--dbm", "-", "--watts", "-"}},
                                         UsageCase{"LineModeWithJsonLines", {"--watts", "-", "--jsonl"}},
                                         UsageCase{"OperandAfterTheOptions", {"--dbm", "37", "--", "--watts", "1"}},
                                         UsageCase{"OptionsEndedTwice", {"--jsonl", "--", "--"}}),
                         [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(OneShot, HelpNamesEveryOptionAndExitStatus) {
  const ProgramRun help = Convert({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* topic : {"--dbm", "--watts", "--jsonl", "--dbm -", "--max-line-bytes", "--version", "Exit status",
                            "64", "74", "separator"}) {
    EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
  }
}

// One line in, one line out, in order; invalid lines are answered and skipped.
TEST(JsonLines, AnswersEachLineByTheContract) {
  const std::string input = R"({"dbm_in":"37","watt_in":"5"})"
                            "\n"
                            R"({"dbm_in":"10000","watt_in":"1","watt_out":"keep","dbm_out":"kept"})"
                            "\n"
                            R"({"watt_in":"0","dbm_in":"37"})"
                            "\n"
                            R"({})"
                            "\n"
                            "not json\n"
                            "[1,2]\n"
                            R"({"dbm_in":37})"
                            "\n"
                            "\n"
                            R"({"dbm_in":"37,3","separator":","})"
                            "\n"
                            R"({"watt_in":"-1","separator":",,"})"
                            "\n"
                            R"({"dbm_in":"x","separator":5})"
                            "\n"
                            R"({"watt_in":"1"})";  // no final line end
  const ProgramRun run = Convert({"--jsonl"}, input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines;
  std::stringstream s(run.out);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  const std::vector<std::string> expected = {
      R"({"dbm_in":"37","watt_out":"5.01187233627272","watt_in":"5","dbm_out":"36.9897000433602","messages":[],"end":"completed","error":null})",
      R"({"dbm_in":"9999","watt_out":"keep","watt_in":"1","dbm_out":"kept","messages":["Dbm最大允许输入的数值为9999"],"end":"stopped","error":null})",
      R"({"dbm_in":"37","watt_out":"5.01187233627272","watt_in":"0","dbm_out":"","messages":[],"end":"failed","error":{"class":"EZeroDivide","message":"Floating point division by zero"}})",
      R"({"dbm_in":"","watt_out":"","watt_in":"","dbm_out":"","messages":["请输入需要转换的数值"],"end":"stopped","error":null})",
      R"({"invalid":"not valid JSON"})",
      R"({"invalid":"not a JSON object"})",
      R"({"invalid":"member \"dbm_in\" is not a string"})",
      R"({"invalid":"not valid JSON"})",
      R"({"dbm_in":"37,3","watt_out":"5,37031796370252","watt_in":"","dbm_out":"","messages":[],"end":"completed","error":null})",
      R"({"dbm_in":"","watt_out":"","watt_in":"-1","dbm_out":"","messages":["Dbw 不能为负数"],"end":"completed","error":null})",
      R"({"invalid":"member \"separator\" is not a string"})",
      R"({"dbm_in":"","watt_out":"","watt_in":"1","dbm_out":"30","messages":[],"end":"completed","error":null})",
  };
  EXPECT_EQ(lines, expected);
}

// Any text, control characters and non-ASCII included, comes back unchanged.
TEST(JsonLines, TextsRoundTripUnchanged) {
  std::string every;
  for (int c = 1; c < 0x80; ++c) every += static_cast<char>(c);
  const std::vector<std::string> texts = {every, std::string("a\0b", 3), "中文 ５ \u2028 \U0001F600",
                                          "\"quoted\" \\ back", "  12  "};
  std::string input;
  for (const auto& t : texts) {
    input += json{{"dbm_in", t}, {"watt_in", "1"}, {"watt_out", t}, {"dbm_out", t}}.dump() + "\n";
  }
  const ProgramRun run = Convert({"--jsonl"}, input);
  std::stringstream s(run.out);
  for (const auto& t : texts) {
    std::string line;
    ASSERT_TRUE(std::getline(s, line));
    const json answer = json::parse(line);
    EXPECT_EQ(answer["watt_in"], "1");
    if (t == "  12  ") {
      EXPECT_EQ(answer["end"], "completed");
      EXPECT_EQ(answer["watt_out"], "0.0158489319246111");
      continue;
    }
    EXPECT_EQ(answer["dbm_in"], t);
    EXPECT_EQ(answer["watt_out"], t);
    EXPECT_EQ(answer["dbm_out"], t);
    EXPECT_EQ(answer["end"], "failed");
    EXPECT_EQ(answer["error"]["class"], "EConvertError");
    EXPECT_EQ(answer["error"]["message"], "'" + t + "' is not a valid floating point value");
  }
  // Invalid UTF-8 is not a JSON text.
  const ProgramRun bad = Convert({"--jsonl"}, "{\"dbm_in\":\"\xff\"}\n");
  EXPECT_EQ(bad.out, "{\"invalid\":\"not valid JSON\"}\n");
}

TEST(JsonLines, AnswersAsSoonAsALineArrivesOnAPipe) {
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  char arg0[] = VELMORA_CONVERT, arg1[] = "--jsonl";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, VELMORA_CONVERT, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  const std::string request = "{\"watt_in\":\"2\"}\n";
  ASSERT_EQ(write(toChild[1], request.data(), request.size()), static_cast<ssize_t>(request.size()));
  // The pipe stays open: the answer must come without waiting for the end.
  std::string answer;
  char c;
  while (answer.find('\n') == std::string::npos && read(fromChild[0], &c, 1) == 1) answer += c;
  EXPECT_NE(answer.find("\"dbm_out\":\"33.0102999566398\""), std::string::npos) << answer;
  close(toChild[1]);
  int status;
  waitpid(pid, &status, 0);
  close(fromChild[0]);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

constexpr bool kAddressSanitizer = VELMORA_SANITIZED;

const std::string kRequest37 = R"({"dbm_in":"37"})";
const std::string kAnswer37 =
    R"({"dbm_in":"37","watt_out":"5.01187233627272","watt_in":"","dbm_out":"","messages":[],"end":"completed","error":null})";
const std::string kNotJson = R"({"invalid":"not valid JSON"})";

// Whatever bytes a line holds, it gets one answer of its own, in order.
struct LineBytesCase {
  const char* name;
  std::string line;
};

void PrintTo(const LineBytesCase& c, std::ostream* os) { *os << c.name; }

class JsonLinesBytes : public testing::TestWithParam<LineBytesCase> {};

TEST_P(JsonLinesBytes, ALineWithANulIsInvalidWholeAndTheNextIsAnswered) {
  const ProgramRun run = Convert({"--jsonl"}, GetParam().line + "\n" + kRequest37 + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{kNotJson, kAnswer37}));
}

INSTANTIATE_TEST_SUITE_P(
    Nul, JsonLinesBytes,
    testing::Values(LineBytesCase{"AtTheStart", std::string("\0", 1) + kRequest37},
                    LineBytesCase{"BeforeASecondObject", kRequest37 + std::string("\0", 1) + R"({"dbm_in":"99"})"},
                    LineBytesCase{"BeforeGarbage", kRequest37 + std::string("\0garbage", 8)},
                    LineBytesCase{"AtTheEnd", kRequest37 + std::string("\0", 1)},
                    LineBytesCase{"InsideAString", std::string(R"({"dbm_in":"3)") + std::string("\0", 1) + R"(7"})"},
                    LineBytesCase{"Alone", std::string("\0", 1)}),
    [](const testing::TestParamInfo<LineBytesCase>& info) { return std::string(info.param.name); });

// Input that cannot be read and output that cannot be written end the
// program with a line naming the cause and a status of their own, in every
// mode.
struct StreamFailureCase {
  const char* name;
  std::vector<std::string> args;
  const char* inputPath;            // opened as standard input, or the request file when null
  const char* outputPath;           // opened as standard output, or a file when null
  std::string err;                  // what standard error holds, when it is a file
  const char* errorPath = nullptr;  // opened as standard error, or a file when null
};

void PrintTo(const StreamFailureCase& c, std::ostream* os) { *os << c.name; }

class StreamFailures : public testing::TestWithParam<StreamFailureCase> {};

TEST_P(StreamFailures, AreReportedWithStatus74) {
  const StreamFailureCase& c = GetParam();
  Plumbing plumbing;
  if (c.inputPath) plumbing.in = open(c.inputPath, O_RDONLY);
  if (c.outputPath) plumbing.out = open(c.outputPath, O_WRONLY);
  if (c.errorPath) plumbing.err = open(c.errorPath, O_WRONLY);
  const ProgramRun run = Convert(c.args, kRequest37 + "\n" + kRequest37 + "\n", {}, plumbing);
  for (int fd : {plumbing.in, plumbing.out, plumbing.err}) {
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(run.err, c.err);
}

const std::string kFull = "velmora-convert: cannot write the output: No space left on device\n";

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamFailures,
    testing::Values(
        StreamFailureCase{"JsonLinesIntoAFullDevice", {"--jsonl"}, nullptr, "/dev/full", kFull},
        StreamFailureCase{"ResultIntoAFullDevice", {"--dbm", "37"}, nullptr, "/dev/full", kFull},
        StreamFailureCase{"MessageAndResultIntoAFullDevice",
                          {"--dbm", "37", "--watts", "-1"},
                          nullptr,
                          "/dev/full",
                          "Dbw 不能为负数\n" + kFull},
        StreamFailureCase{"HelpIntoAFullDevice", {"--help"}, nullptr, "/dev/full", kFull},
        StreamFailureCase{
            "AFolderAsInput", {"--jsonl"}, "/", nullptr, "velmora-convert: cannot read the input: Is a directory\n"},
        StreamFailureCase{
            "MessageIntoAFullDevice", {"--dbm", "37", "--watts", "-1"}, nullptr, nullptr, "", "/dev/full"},
        StreamFailureCase{"FailureIntoAFullDevice", {"--watts", "0"}, nullptr, nullptr, "", "/dev/full"},
        StreamFailureCase{"LineMessagesIntoAFullDevice", {"--watts", "-"}, nullptr, nullptr, "", "/dev/full"}),
    [](const testing::TestParamInfo<StreamFailureCase>& info) { return std::string(info.param.name); });

// The reader of the answers goes away after the first line. The program
// stops there without reading the rest of its input: killed by SIGPIPE as
// any filter is, or, with SIGPIPE ignored, with a message and status 74.
struct EarlyReaderCase {
  const char* name;
  bool sigpipeIgnored;
  int status;
  std::string err;
};

void PrintTo(const EarlyReaderCase& c, std::ostream* os) { *os << c.name; }

class EarlyReader : public testing::TestWithParam<EarlyReaderCase> {};

TEST_P(EarlyReader, EndsTheProgramWithoutReadingOn) {
  const EarlyReaderCase& c = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("velmora-reader-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "in", err = dir / "err";
  std::string input;
  for (int i = 0; i < 100000; ++i) input += kRequest37 + "\n";
  std::ofstream(in, std::ios::binary) << input;
  // The input's file position is shared: it tells how far the program read.
  const int inFd = open(in.c_str(), O_RDONLY);
  int answers[2];
  // Close-on-exec: the program must not hold the read end open itself.
  ASSERT_EQ(pipe2(answers, O_CLOEXEC), 0);
  Plumbing plumbing;
  plumbing.in = inFd;
  plumbing.out = answers[1];
  plumbing.sigpipeIgnored = c.sigpipeIgnored;
  const pid_t pid = Start({"--jsonl"}, {}, in, "", err, plumbing);
  close(answers[1]);
  std::string first;
  char ch;
  while (first.find('\n') == std::string::npos && read(answers[0], &ch, 1) == 1) first += ch;
  close(answers[0]);
  const int status = WaitFor(pid);
  const off_t readUpTo = lseek(inFd, 0, SEEK_CUR);
  close(inFd);
  EXPECT_EQ(first, kAnswer37 + "\n");
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(ReadFile(err), c.err);
  EXPECT_LT(readUpTo, static_cast<off_t>(input.size()) / 10);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Sigpipe, EarlyReader,
    testing::Values(EarlyReaderCase{"AtItsDefault", false, 128 + SIGPIPE, ""},
                    EarlyReaderCase{"Ignored", true, 74, "velmora-convert: cannot write the output: Broken pipe\n"}),
    [](const testing::TestParamInfo<EarlyReaderCase>& info) { return std::string(info.param.name); });

// Standard input that is the file standard output appends to would feed
// the program its own answers without end: it is refused, as cat refuses
// it, and nothing is written. A file emptied by the output's redirection
// has nothing to read and is no such case.
struct SameFileCase {
  const char* name;
  std::vector<std::string> args;
  int outputFlags;
  std::string content;
  int status;
  std::string err, contentAfter;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class SameFile : public testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, InputThatIsTheOutputIsRefused) {
  const SameFileCase& c = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("velmora-same-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "f";
  std::ofstream(file, std::ios::binary) << c.content;
  Plumbing plumbing;
  plumbing.in = open(file.c_str(), O_RDONLY);
  plumbing.out = open(file.c_str(), O_WRONLY | c.outputFlags);
  // Should the program answer its own answers, a file-size limit ends it
  // before it fills the disk.
  plumbing.under = {"prlimit", "--fsize=1048576", "--"};
  const ProgramRun run = Convert(c.args, "", {}, plumbing);
  close(plumbing.in);
  close(plumbing.out);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(ReadFile(file), c.contentAfter);
  fs::remove_all(dir);
}

const std::string kInputIsOutput = "velmora-convert: input file is output file\n";

INSTANTIATE_TEST_SUITE_P(
    Streams, SameFile,
    testing::Values(
        SameFileCase{"LineModeAppending", {"--dbm", "-"}, O_APPEND, "37\n", 74, kInputIsOutput, "37\n"},
        SameFileCase{
            "JsonLinesAppending", {"--jsonl"}, O_APPEND, kRequest37 + "\n", 74, kInputIsOutput, kRequest37 + "\n"},
        SameFileCase{"EmptiedByTheRedirection", {"--dbm", "-"}, O_TRUNC, "37\n", 0, "", ""}),
    [](const testing::TestParamInfo<SameFileCase>& info) { return std::string(info.param.name); });

// SIGINT or SIGTERM during a stream: the answer being written is finished,
// every output line is whole, and the program ends by that signal, both
// while it converts a flood of lines and while it waits for the next.
struct StopCase {
  const char* name;
  std::vector<std::string> args;
  std::string request, answer;
  int signal;
  bool flood;  // lines keep coming; otherwise one line, then the input waits
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopSignals : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignals, EndTheStreamBetweenTwoLines) {
  const StopCase& c = GetParam();
  int requests[2], answers[2];
  const fs::path err = fs::temp_directory_path() / ("velmora-stop-" + std::to_string(getpid()));
  pid_t pid = -1;
  ASSERT_TRUE(StartPiped(c.args, err, {}, requests, answers, pid));
  // The requests are written from another process, so that neither side
  // waits for the other.
  const pid_t writer = fork();
  if (writer == 0) {
    close(answers[0]);
    signal(SIGPIPE, SIG_DFL);
    std::string block;
    for (int i = 0; i < 1000; ++i) block += c.request + "\n";
    do {
      if (write(requests[1], block.data(), c.flood ? block.size() : c.request.size() + 1) < 0) _exit(0);
    } while (c.flood);
    pause();  // the input stays open and silent
    _exit(0);
  }
  close(requests[1]);
  std::string out;
  char buffer[65536];
  // Some answers first (a whole line at least), then the signal.
  while (out.find('\n') == std::string::npos || (c.flood && out.size() < 100000)) {
    const ssize_t n = read(answers[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, size_t(n));
  }
  kill(pid, c.signal);
  for (ssize_t n; (n = read(answers[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(answers[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  const std::vector<std::string> lines = Lines(out);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), c.answer), std::ptrdiff_t(lines.size()));
  if (!c.flood) {
    EXPECT_EQ(lines.size(), 1u);
  }
  EXPECT_EQ(ReadFile(err), "");
  fs::remove(err);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StopSignals,
    testing::Values(StopCase{"LineModeFloodTerm", {"--dbm", "-"}, "37", "5.01187233627272", SIGTERM, true},
                    StopCase{"JsonLinesFloodInt", {"--jsonl"}, kRequest37, kAnswer37, SIGINT, true},
                    StopCase{"LineModeWaitingInt", {"--dbm", "-"}, "37", "5.01187233627272", SIGINT, false},
                    StopCase{"JsonLinesWaitingTerm", {"--jsonl"}, kRequest37, kAnswer37, SIGTERM, false},
                    StopCase{"JsonLinesFloodHup", {"--jsonl"}, kRequest37, kAnswer37, SIGHUP, true},
                    StopCase{"LineModeWaitingHup", {"--dbm", "-"}, "37", "5.01187233627272", SIGHUP, false}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A stop signal ignored when the program starts stays ignored (a background
// job of a script must not end on a Ctrl+C meant for the foreground): sent
// while the program waits for input, it leaves the next request answered and
// the end of the input ends the program as usual.
struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class IgnoredStopSignals : public testing::TestWithParam<SignalCase> {};

TEST_P(IgnoredStopSignals, StayIgnored) {
  int requests[2], answers[2];
  Plumbing plumbing;
  plumbing.ignored = {GetParam().signal};
  const fs::path err = fs::temp_directory_path() / ("velmora-ignored-" + std::to_string(getpid()));
  pid_t pid = -1;
  ASSERT_TRUE(StartPiped({"--jsonl"}, err, plumbing, requests, answers, pid));
  const std::string request = kRequest37 + "\n";
  std::string out;
  auto answerLine = [&] {  // the next whole answer, or what came before the end
    char buffer[4096];
    for (ssize_t n; out.find('\n') == std::string::npos && (n = read(answers[0], buffer, sizeof buffer)) > 0;) {
      out.append(buffer, size_t(n));
    }
    const size_t end = out.find('\n');
    std::string line = out.substr(0, end);
    out.erase(0, end == std::string::npos ? out.size() : end + 1);
    return line;
  };
  ASSERT_EQ(write(requests[1], request.data(), request.size()), ssize_t(request.size()));
  EXPECT_EQ(answerLine(), kAnswer37);  // answered: now it waits for input
  kill(pid, GetParam().signal);
  ASSERT_EQ(write(requests[1], request.data(), request.size()), ssize_t(request.size()));
  EXPECT_EQ(answerLine(), kAnswer37);
  close(requests[1]);
  EXPECT_EQ(answerLine(), "");
  close(answers[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(ReadFile(err), "");
  fs::remove(err);
}

INSTANTIATE_TEST_SUITE_P(Streams, IgnoredStopSignals,
                         testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"Hangup", SIGHUP}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// A line too large for the memory the program may use is answered for
// itself; the lines after it are still answered, and the status says that a
// line failed. One line is held but its answer does not fit; the other does
// not fit while it is read.
class MemoryLimit : public testing::TestWithParam<size_t> {};

TEST_P(MemoryLimit, ALineTooLargeIsAnsweredAndTheRestGoOn) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
  const std::string huge = R"({"dbm_in":")" + std::string(GetParam(), '1') + "\"}";
  const std::string input = kRequest37 + "\n" + kRequest37 + "\n" + huge + "\n" + kRequest37 + "\n" + kRequest37 + "\n";
  Plumbing plumbing;
  plumbing.under = {"prlimit", "--as=" + std::to_string(100 << 20), "--"};
  const ProgramRun run = Convert({"--jsonl", "--max-line-bytes", "200000000"}, input, {}, plumbing);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{kAnswer37, kAnswer37, R"({"invalid":"line too large for the memory available"})",
                                      kAnswer37, kAnswer37}));
}

INSTANTIATE_TEST_SUITE_P(Bytes, MemoryLimit, testing::Values(20'000'000, 100'000'000));

// A line longer than the limit is answered without being held, and reading
// goes on; numbers of any size are valid JSON where the contract ignores
// them.
struct LongLineCase {
  const char* name;
  std::vector<std::string> args;
  std::string (*input)();  // made when the case runs: some are large
  std::vector<std::string> answers;
  bool underMemoryLimit = false;  // run under a 100 MiB address-space limit
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

// A request for 37 dBm padded with an ignored member to exactly `bytes`.
std::string Request37Of(size_t bytes) {
  const std::string head = R"({"dbm_in":"37","pad":")", tail = "\"}";
  return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

class LongLines : public testing::TestWithParam<LongLineCase> {};

TEST_P(LongLines, AreAnsweredAndReadingGoesOn) {
  const LongLineCase& c = GetParam();
  if (c.underMemoryLimit && kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
  }
  Plumbing plumbing;
  if (c.underMemoryLimit) plumbing.under = {"prlimit", "--as=" + std::to_string(100 << 20), "--"};
  const ProgramRun run = Convert(c.args, c.input(), {}, plumbing);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Lines(run.out), c.answers);
}

const std::string kLongerThan100 = R"({"invalid":"line longer than 100 bytes"})";

INSTANTIATE_TEST_SUITE_P(
    Tool, LongLines,
    testing::Values(
        LongLineCase{"OverTheLimitBetweenTwo",
                     {"--jsonl", "--max-line-bytes", "100"},
                     [] { return kRequest37 + "\n" + Request37Of(101) + "\n" + kRequest37 + "\n"; },
                     {kAnswer37, kLongerThan100, kAnswer37}},
        LongLineCase{"AtTheLimitAndOverItWithoutALineEnd",
                     {"--jsonl", "--max-line-bytes=100"},
                     [] { return Request37Of(100) + "\n" + Request37Of(1000); },
                     {kAnswer37, kLongerThan100}},
        // The CR of a CR LF is part of the line's end, not of the line.
        LongLineCase{"AtTheLimitAndOverItWithCarriageReturns",
                     {"--jsonl", "--max-line-bytes", "100"},
                     [] { return Request37Of(100) + "\r\n" + Request37Of(101) + "\r\n" + kRequest37 + "\r\n"; },
                     {kAnswer37, kLongerThan100, kAnswer37}},
        // 100 MB of NUL bytes with no line end, as from /dev/zero, never held.
        LongLineCase{"EndlessZerosUnderAMemoryLimit",
                     {"--jsonl", "--max-line-bytes", "1048576"},
                     [] { return kRequest37 + "\n" + std::string(100'000'000, '\0') + "\n" + kRequest37 + "\n"; },
                     {kAnswer37, R"({"invalid":"line longer than 1048576 bytes"})", kAnswer37},
                     true},
        LongLineCase{
            "NumbersOfAnySizeInIgnoredMembers",
            {"--jsonl"},
            [] {
              return std::string(R"({"x":1e99999,"dbm_in":"37"})"
                                 "\n"
                                 R"({"x":[-123456789012345678901234567890e999,-0.5E-99999],"dbm_in":"37"})"
                                 "\n"
                                 R"({"dbm_in":1e99999})"
                                 "\n"
                                 R"({"x":-01,"dbm_in":"37"})"
                                 "\n"
                                 R"({"x":"1e99999 \"1e99999\\","dbm_in":"37"})"
                                 "\n");
            },
            {kAnswer37, kAnswer37, R"({"invalid":"member \"dbm_in\" is not a string"})", kNotJson, kAnswer37}}),
    [](const testing::TestParamInfo<LongLineCase>& info) { return std::string(info.param.name); });

// The line mode: one text per input line, exactly one output line per
// input line, messages and failures numbered on standard error, and the
// highest status any line would have had alone.
struct LineModeCase {
  const char* name;
  std::vector<std::string> args;
  std::string input, out, err;
  int status;
};

void PrintTo(const LineModeCase& c, std::ostream* os) { *os << c.name; }

class LineMode : public testing::TestWithParam<LineModeCase> {};

TEST_P(LineMode, AnswersOneLinePerLine) {
  const LineModeCase& c = GetParam();
  const ProgramRun run = Convert(c.args, c.input);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineMode,
    testing::Values(
        LineModeCase{"DbmCompleted", {"--dbm", "-"}, "37\n-30\n", "5.01187233627272\n1E-6\n", "", 0},
        LineModeCase{"WattsCompleted", {"--watts=-"}, "5\n0.001", "36.9897000433602\n-2.35431510388986E-19\n", "", 0},
        LineModeCase{"BlankLineStopsWithAMessage",
                     {"--dbm", "-"},
                     "37\n\n-30\n",
                     "5.01187233627272\n\n1E-6\n",
                     "line 2: 请输入需要转换的数值\n",
                     1},
        LineModeCase{"AboveTheMaximum",
                     {"--dbm", "-"},
                     "10000\n37\n",
                     "\n5.01187233627272\n",
                     "line 1: Dbm最大允许输入的数值为9999\n",
                     1},
        // The message about negative watts ends no run: the run completes.
        LineModeCase{
            "NegativeWattsMessage", {"--watts", "-"}, "-1\n5\n", "\n36.9897000433602\n", "line 1: Dbw 不能为负数\n", 0},
        LineModeCase{"FailureOutranksAMessage",
                     {"--watts", "-"},
                     "0\n-1\n5\n",
                     "\n\n36.9897000433602\n",
                     "line 1: Floating point division by zero.\nline 2: Dbw 不能为负数\n",
                     2},
        LineModeCase{"NotANumber",
                     {"--dbm", "-"},
                     " 1 2 \n37\n",
                     "\n5.01187233627272\n",
                     "line 1: ' 1 2 ' is not a valid floating point value.\n",
                     2},
        LineModeCase{"CarriageReturnLineFeed", {"--dbm", "-"}, "37\r\n-30\r\n", "5.01187233627272\n1E-6\n", "", 0},
        LineModeCase{"OnlyAnEndOfLine", {"--dbm", "-"}, "\n", "\n", "line 1: 请输入需要转换的数值\n", 1},
        LineModeCase{"NoInputNoOutput", {"--dbm", "-"}, "", "", "", 0},
        LineModeCase{"LineOverTheLimit",
                     {"--dbm", "-", "--max-line-bytes", "4"},
                     "37\n123456\n-30\n",
                     "5.01187233627272\n\n1E-6\n",
                     "line 2: line longer than 4 bytes\n",
                     2},
        LineModeCase{"CarriageReturnsAtAndOverTheLimit",
                     {"--dbm", "-", "--max-line-bytes", "2"},
                     "37\r\n370\r\n37\r",
                     "5.01187233627272\n\n5.01187233627272\n",
                     "line 2: line longer than 2 bytes\n",
                     2},
        // The message names the whole text; the NUL, which would end it, is
        // written as \0.
        LineModeCase{"NulInALine",
                     {"--dbm", "-"},
                     std::string("3\0"
                                 "7\n37\n",
                                 7),
                     "\n5.01187233627272\n",
                     "line 1: '3\\07' is not a valid floating point value.\n",
                     2}),
    [](const testing::TestParamInfo<LineModeCase>& info) { return std::string(info.param.name); });

// The separator comes from LC_ALL, then LC_NUMERIC, then LANG. A locale with a
// decimal comma is compiled into a private folder for this test.
class LocaleSeparator : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("velmora-locales-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    const std::string command = "localedef -i de_DE -f UTF-8 " + (dir_ / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    available_ = std::system(command.c_str()) == 0 || fs::exists(dir_ / "de_DE.UTF-8" / "LC_NUMERIC");
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  std::vector<std::string> Env(std::vector<std::string> vars) {
    vars.push_back("LOCPATH=" + dir_.string());
    return vars;
  }
  static inline fs::path dir_;
  static inline bool available_ = false;
};

TEST_F(LocaleSeparator, FollowsTheUsualPrecedence) {
  if (!available_) GTEST_SKIP() << "localedef or the de_DE locale source is missing";
  const std::vector<std::string> args = {"--dbm", "37,3", "--watts", "0,5"};
  const std::string comma = "Dbw: 5,37031796370252\nDbm: 26,9897000433602\n";
  EXPECT_EQ(Convert(args, "", Env({"LANG=de_DE.UTF-8"})).out, comma);
  EXPECT_EQ(Convert(args, "", Env({"LC_NUMERIC=de_DE.UTF-8", "LANG=C"})).out, comma);
  EXPECT_EQ(Convert(args, "", Env({"LC_ALL=de_DE.UTF-8", "LC_NUMERIC=C"})).out, comma);
  const ProgramRun dot = Convert(args, "", Env({"LC_ALL=C", "LC_NUMERIC=de_DE.UTF-8"}));
  EXPECT_EQ(dot.status, 2);
  EXPECT_EQ(dot.err, "'37,3' is not a valid floating point value.\n");
  // "1,5" is 1.5 and "1.5" fails under the comma.
  const ProgramRun lines =
      Convert({"--jsonl"}, "{\"watt_in\":\"1,5\"}\n{\"watt_in\":\"1.5\"}\n", Env({"LANG=de_DE.UTF-8"}));
  EXPECT_NE(lines.out.find("\"dbm_out\":\"31,7609125905568\""), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find("'1.5' is not a valid"), std::string::npos) << lines.out;
  // The line mode reads and writes the locale's separator too.
  const ProgramRun column = Convert({"--dbm", "-"}, "37,3\n37.3\n", Env({"LANG=de_DE.UTF-8"}));
  EXPECT_EQ(column.out, "5,37031796370252\n\n");
  EXPECT_EQ(column.err, "line 2: '37.3' is not a valid floating point value.\n");
  // A locale that does not exist falls back to ".".
  EXPECT_EQ(Convert({"--watts", "0.5"}, "", Env({"LANG=xx_YY.UTF-8"})).out, "Dbm: 26.9897000433602\n");
}

}  // namespace
