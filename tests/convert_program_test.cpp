// velmora-convert as a user or a script runs it: arguments, output streams,
// exit status, the JSON Lines contract and the locale's decimal separator.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs velmora-convert with `args`, `input` on standard input and `env`
// (NAME=value) added to a C-locale environment.
ProgramRun Convert(const std::vector<std::string>& args, const std::string& input = "",
            const std::vector<std::string>& env = {}) {
  const fs::path dir = fs::temp_directory_path() / ("velmora-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "in", out = dir / "out", err = dir / "err";
  std::ofstream(in, std::ios::binary) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argStrings{VELMORA_CONVERT};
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

  ProgramRun run;
  pid_t pid;
  if (posix_spawn(&pid, VELMORA_CONVERT, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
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
        OneShotCase{{"--dbm", "37", "--watts", "5"}, 0,
                    "Dbw: 5.01187233627272\nDbm: 36.9897000433602\n", ""},
        OneShotCase{{"--watts=5", "--dbm=37"}, 0,
                    "Dbw: 5.01187233627272\nDbm: 36.9897000433602\n", ""},
        OneShotCase{{"--dbm", "-30"}, 0, "Dbw: 1E-6\n", ""},
        OneShotCase{{"--watts", "0.001"}, 0, "Dbm: -2.35431510388986E-19\n", ""},
        OneShotCase{{"--dbm", "37", "--watts", "-1"}, 0, "Dbw: 5.01187233627272\n",
                    "Dbw 不能为负数\n"},
        OneShotCase{{"--dbm", "10000", "--watts", "1"}, 1, "", "Dbm最大允许输入的数值为9999\n"},
        OneShotCase{{"--dbm", "-10000"}, 1, "", "Dbm最小允许输入的数值为-9999\n"},
        OneShotCase{{"--dbm", ""}, 1, "", "请输入需要转换的数值\n"},
        OneShotCase{{"--dbm", "37", "--watts", "0"}, 2, "Dbw: 5.01187233627272\n",
                    "Floating point division by zero.\n"},
        OneShotCase{{"--watts", "1e4930"}, 2, "", "Floating point overflow.\n"},
        OneShotCase{{"--dbm", "-", "--watts", "1"}, 2, "",
                    "'-' is not a valid floating point value.\n"},
        OneShotCase{{"--dbm", " 1 2 "}, 2, "", "' 1 2 ' is not a valid floating point value.\n"}));

TEST(OneShot, WrongUsageExitsWith64AndAUsageText) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"--dbm"}, {"--frequency", "1"}, {"--dbm", "1", "--dbm", "2"},
           {"--jsonl", "--dbm", "1"}, {"37"}, {"--dbmx=1"}}) {
    const ProgramRun run = Convert(args);
    EXPECT_EQ(run.status, 64) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage: velmora-convert"), std::string::npos);
  }
  const ProgramRun help = Convert({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* topic : {"--dbm", "--watts", "--jsonl", "Exit status", "64", "separator"}) {
    EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
  }
}

// One line in, one line out, in order; invalid lines are answered and skipped.
TEST(JsonLines, AnswersEachLineByTheContract) {
  const std::string input =
      R"({"dbm_in":"37","watt_in":"5"})" "\n"
      R"({"dbm_in":"10000","watt_in":"1","watt_out":"keep","dbm_out":"kept"})" "\n"
      R"({"watt_in":"0","dbm_in":"37"})" "\n"
      R"({})" "\n"
      "not json\n"
      "[1,2]\n"
      R"({"dbm_in":37})" "\n"
      "\n"
      R"({"dbm_in":"37,3","separator":","})" "\n"
      R"({"watt_in":"-1","separator":",,"})" "\n"
      R"({"dbm_in":"x","separator":5})" "\n"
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
  const std::vector<std::string> texts = {
      every, std::string("a\0b", 3), "中文 ５ \u2028 \U0001F600", "\"quoted\" \\ back", "  12  "};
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

// The separator comes from LC_ALL, then LC_NUMERIC, then LANG. A locale with a
// decimal comma is compiled into a private folder for this test.
class LocaleSeparator : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("velmora-locales-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    const std::string command = "localedef -i de_DE -f UTF-8 " + (dir_ / "de_DE.UTF-8").string() +
                                " >/dev/null 2>&1";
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
  const ProgramRun lines = Convert({"--jsonl"}, "{\"watt_in\":\"1,5\"}\n{\"watt_in\":\"1.5\"}\n",
                            Env({"LANG=de_DE.UTF-8"}));
  EXPECT_NE(lines.out.find("\"dbm_out\":\"31,7609125905568\""), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find("'1.5' is not a valid"), std::string::npos) << lines.out;
  // A locale that does not exist falls back to ".".
  EXPECT_EQ(Convert({"--watts", "0.5"}, "", Env({"LANG=xx_YY.UTF-8"})).out, "Dbm: 26.9897000433602\n");
}

}  // namespace
