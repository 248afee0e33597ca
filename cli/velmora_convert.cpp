// velmora-convert: the conversion command of the Velmora window, from a shell.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "extended.h"
#include "field_set.h"
#include "json_lines.h"
#include "line_mode.h"
#include "line_reader.h"
#include "number_text.h"

namespace {

using namespace velmora;

constexpr int kExitCompleted = 0;
constexpr int kExitStopped = 1;
constexpr int kExitFailed = 2;
constexpr int kExitUsage = 64;
constexpr int kStandardInput = 0;  // the descriptors of standard input and output, on POSIX and Windows alike
constexpr int kStandardOutput = 1;
// As EX_IOERR of <sysexits.h>: the input could not be read or the output
// could not be written.
constexpr int kExitInputOutput = 74;

// The longest input line held unless --max-line-bytes says otherwise: far
// beyond any reading, small enough that the few copies an answer needs fit
// in the memory of an ordinary machine.
constexpr size_t kDefaultMaxLineBytes = size_t{64} << 20;

constexpr char kUsage[] =
    "Usage: velmora-convert --dbm TEXT [--watts TEXT]\n"
    "       velmora-convert --watts TEXT\n"
    "       velmora-convert --dbm - | --watts - [--max-line-bytes N]\n"
    "       velmora-convert --jsonl [--max-line-bytes N]\n"
    "       velmora-convert --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "Converts radio-frequency power between dBm and watts with the digits of the\n"
    "Velmora window: 15 significant digits of an 80-bit extended computation.\n"
    "\n"
    "  --dbm TEXT    the dBm input (upper row): written to the watt result\n"
    "  --watts TEXT  the watt input (lower row): written to the dBm result\n"
    "                Either or both; each TEXT is taken as typed into the field.\n"
    "                Also written --dbm=TEXT, --watts=TEXT.\n"
    "  --dbm -, --watts -\n"
    "                line mode: each line of standard input (LF or CR LF) is a\n"
    "                text of that input; each gives exactly one line on standard\n"
    "                output, its result or an empty line where it gave none;\n"
    "                messages and failures go to standard error as \"line N: ...\"\n"
    "  --jsonl       read one JSON object per line on standard input, answer one\n"
    "                JSON object per line on standard output (see below)\n"
    "  --max-line-bytes N\n"
    "                the longest input line taken, its end (LF or CR LF) not\n"
    "                counted (default 67108864, 64 MiB); a longer one is answered\n"
    "                {\"invalid\":\"line longer than N bytes\"}\n"
    "                (in the line mode: an empty line and a message) without\n"
    "                being held, and reading goes on\n"
    "  --help        show this text\n"
    "  --version     show the name and version\n"
    "\n"
    "Output: each result the conversion wrote, as \"Dbw: TEXT\" (watts) and\n"
    "\"Dbm: TEXT\" (dBm), on standard output; each user message on standard\n"
    "error; a failure on standard error as the error box shows it.\n"
    "\n"
    "Exit status: 0 completed, 1 stopped after a user message, 2 failed,\n"
    "64 wrong usage, 74 the input could not be read or the output could not be\n"
    "written (the cause on standard error; no further input is read), or standard\n"
    "input is the file standard output writes to (nothing is read or written).\n"
    "SIGINT, SIGTERM or SIGHUP ends --jsonl and the line mode after the answer\n"
    "being written: every output line is whole, and the program ends by that\n"
    "signal; a signal ignored when the program starts stays ignored.\n"
    "A message or failure that cannot be written to standard error counts as\n"
    "output that could not be written (74). \"--\" ends the options.\n"
    "With --jsonl: 0 every line answered, 2 a line could not be converted for\n"
    "lack of memory (its answer says so), 74 as above. In the line mode: the\n"
    "highest status any line would have had alone (a line too long or too\n"
    "large counts as failed), or 74.\n"
    "\n"
    "JSON Lines: a request is an object with the string members dbm_in and\n"
    "watt_in (the input fields; missing means empty), optionally watt_out and\n"
    "dbm_out (the result fields before the run; default empty) and separator\n"
    "(the decimal separator; default the locale's). The answer is\n"
    "  {\"dbm_in\":...,\"watt_out\":...,\"watt_in\":...,\"dbm_out\":...,\n"
    "   \"messages\":[...],\"end\":\"completed\"|\"stopped\"|\"failed\",\n"
    "   \"error\":null|{\"class\":...,\"message\":...}}\n"
    "with the four fields after the run. A line that is not such an object is\n"
    "answered with {\"invalid\":\"REASON\"}.\n"
    "\n"
    "The decimal separator comes from the numeric locale (LC_ALL, LC_NUMERIC,\n"
    "LANG); it is \".\" when the locale's separator is not one character.\n";

int ExitStatus(CommandOutcome::End end) {
  switch (end) {
    case CommandOutcome::End::Completed: return kExitCompleted;
    case CommandOutcome::End::Stopped: return kExitStopped;
    case CommandOutcome::End::Failed: return kExitFailed;
  }
  return kExitFailed;
}

// Reports a failed read or write in one line and gives its exit status.
int InputOutputFailure(const char* what, int error) {
  std::fprintf(stderr, "velmora-convert: cannot %s: %s\n", what, std::strerror(error));
  return kExitInputOutput;
}

// The status `status`, unless what was written to standard output or
// standard error could not all be written: `earlierError` is the errno of a
// write that failed before. (A lost message is reported where it can be:
// standard error may be the stream that failed.)
int AfterWritingOutput(int status, int earlierError = 0) {
  if (earlierError != 0) return InputOutputFailure("write the output", earlierError);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return InputOutputFailure("write the output", errno != 0 ? errno : EIO);
  }
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) {
    return InputOutputFailure("write the messages", errno != 0 ? errno : EIO);
  }
  return status;
}

// A count of bytes written in decimal digits, 1 or more.
std::optional<size_t> ByteCount(std::string_view text) {
  size_t value = 0;
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const size_t digit = static_cast<size_t>(c - '0');
    if (value > (SIZE_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

int UsageError(std::string_view problem) {
  std::fprintf(stderr, "velmora-convert: %.*s\n%s", static_cast<int>(problem.size()), problem.data(), kUsage);
  return kExitUsage;
}

#ifndef _WIN32
// Standard input is the regular file that standard output writes to, with
// more to read: the answers would be read again as input, without end (as
// cat, the program refuses).
bool InputIsOutput() {
  struct stat in {};
  struct stat out {};
  if (fstat(kStandardInput, &in) != 0 || fstat(kStandardOutput, &out) != 0) return false;
  if (!S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino) return false;
  const off_t position = lseek(kStandardInput, 0, SEEK_CUR);
  return position >= 0 && position < in.st_size;
}

// SIGINT, SIGTERM and SIGHUP end a stream of answers between two lines. While the
// program waits for input, every answer is already written (the output is
// flushed before any read that may wait), so the signal ends it at once;
// otherwise the answer being made is finished and written first.
volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gWaitingForInput = 0;

void OnStopSignal(int signal) {
  gStopSignal = signal;
  if (gWaitingForInput) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Writes go on after the handler; so do reads, which it ends itself.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the program (a background job of a
    // shell script, nohup) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int StopSignal() { return gStopSignal; }

LineReader::Source StandardInput() {
  return [read = LineReader::FromDescriptor(kStandardInput)](char* buffer, size_t size) {
    gWaitingForInput = 1;
    if (gStopSignal) OnStopSignal(gStopSignal);  // it came just before
    const ssize_t n = read(buffer, size);
    gWaitingForInput = 0;
    return n;
  };
}

// Ends the program as the signal `signal` would have.
[[noreturn]] void EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}
#else
bool InputIsOutput() { return false; }
void CatchStopSignals() {}
int StopSignal() { return 0; }
LineReader::Source StandardInput() { return LineReader::FromDescriptor(kStandardInput); }
[[noreturn]] void EndBySignal(int signal) { std::_Exit(128 + signal); }
#endif

// The exit status for how a stream of answers ended, given the status of
// the stream's answers; a stop signal ends the program here.
int StreamStatus(const StreamEnd& end, int answered) {
  switch (end.how) {
    case StreamEnd::How::ReadFailed: return InputOutputFailure("read the input", end.error);
    case StreamEnd::How::WriteFailed: return InputOutputFailure("write the output", end.error);
    case StreamEnd::How::Stopped: EndBySignal(end.signal);
    case StreamEnd::How::LineFailed:
    case StreamEnd::How::AllAnswered: break;
  }
  return AfterWritingOutput(answered);
}

// Shows results and messages as the command makes them.
class PrintingView : public FieldSet {
 public:
  void SetFieldText(FieldId field, const std::string& text) override {
    FieldSet::SetFieldText(field, text);
    if (field == FieldId::WattResult) std::printf("Dbw: %s\n", text.c_str());
    if (field == FieldId::DbmResult) std::printf("Dbm: %s\n", text.c_str());
    if (std::fflush(stdout) != 0 && writeError == 0) writeError = errno;
  }
  void ShowMessage(const std::string& text) override {
    FieldSet::ShowMessage(text);
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  int writeError = 0;  // the errno of the first result that could not be written
};

// What the command line asks for. A usage error, --help or --version end
// the program while it is read (`status`).
struct Options {
  std::optional<std::string> dbm, watts;
  bool jsonl = false;
  std::optional<size_t> maxLineBytes;
  std::optional<int> status;
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  auto end = [&o](int status) {
    o.status = status;
    return o;
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnded) return end(UsageError("unexpected operand '" + std::string(arg) + "'"));
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::printf("%s%s", kUsage, kHelp);
      return end(AfterWritingOutput(kExitCompleted));
    }
    if (arg == "--version") {
      std::printf("velmora-convert %s\n", VELMORA_VERSION);
      return end(AfterWritingOutput(kExitCompleted));
    }
    if (arg == "--jsonl") {
      o.jsonl = true;
      continue;
    }
    if (arg == "--max-line-bytes" || arg.starts_with("--max-line-bytes=")) {
      if (o.maxLineBytes) return end(UsageError("--max-line-bytes given twice"));
      std::string_view value;
      if (arg.size() > std::string_view("--max-line-bytes").size()) {
        value = arg.substr(std::string_view("--max-line-bytes=").size());
      } else if (i + 1 < argc) {
        value = argv[++i];
      }
      o.maxLineBytes = ByteCount(value);
      if (!o.maxLineBytes) return end(UsageError("--max-line-bytes needs a whole number of bytes, 1 or more"));
      continue;
    }
    std::optional<std::string>* target = nullptr;
    std::string_view name;
    for (auto [option, slot] :
         {std::pair{std::string_view("--dbm"), &o.dbm}, std::pair{std::string_view("--watts"), &o.watts}}) {
      if (arg == option || (arg.starts_with(option) && arg.substr(option.size()).starts_with('='))) {
        target = slot;
        name = option;
      }
    }
    if (!target) return end(UsageError("unknown argument '" + std::string(arg) + "'"));
    if (target->has_value()) return end(UsageError(std::string(name) + " given twice"));
    if (arg.size() > name.size()) {
      *target = std::string(arg.substr(name.size() + 1));
    } else if (i + 1 < argc) {
      *target = argv[++i];
    } else {
      return end(UsageError(std::string(name) + " needs a text"));
    }
  }
  const bool lines = o.dbm == "-" || o.watts == "-";
  if (lines && (o.jsonl || (o.dbm && o.watts))) {
    return end(UsageError("the line mode reads one input and takes no other"));
  }
  if (!lines && o.jsonl && (o.dbm || o.watts)) return end(UsageError("--jsonl takes no --dbm or --watts"));
  if (!lines && !o.jsonl) {
    if (!o.dbm && !o.watts) return end(UsageError("give --dbm, --watts or --jsonl"));
    if (o.maxLineBytes) return end(UsageError("--max-line-bytes goes with --jsonl or the line mode"));
  }
  return o;
}

// --jsonl and the line mode: standard input, line by line.
int RunStream(const Options& o, const DecimalSeparator& separator) {
  if (InputIsOutput()) {
    std::fprintf(stderr, "velmora-convert: input file is output file\n");
    return kExitInputOutput;
  }
  CatchStopSignals();
  LineReader input(StandardInput(), o.maxLineBytes.value_or(kDefaultMaxLineBytes), StopSignal);
  if (o.jsonl) {
    const StreamEnd end = RunJsonLines(input, stdout, separator);
    return StreamStatus(end, end.how == StreamEnd::How::LineFailed ? kExitFailed : kExitCompleted);
  }
  const FieldId field = o.dbm == "-" ? FieldId::DbmInput : FieldId::WattInput;
  const LineModeEnd end = RunLineMode(input, field, separator, stdout, stderr);
  return StreamStatus(end.stream, ExitStatus(end.worst));
}

// One run of the command with the texts of the command line.
int RunOnce(const Options& o, const DecimalSeparator& separator) {
  PrintingView view;
  view.Preset(FieldId::DbmInput, o.dbm.value_or(""));
  view.Preset(FieldId::WattInput, o.watts.value_or(""));
  const CommandOutcome outcome = RunGuarded([&] { RunConversion(view, separator); });
  if (outcome.end == CommandOutcome::End::Failed) {
    std::fprintf(stderr, "%s\n", ErrorBoxText(outcome.message).c_str());
  }
  return AfterWritingOutput(ExitStatus(outcome.end), view.writeError);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as everywhere: lines end in LF, and input is taken as it is.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  fpu::Initialise(fpu::kArithmeticMode);
  const Options options = ReadOptions(argc, argv);
  if (options.status) return *options.status;
  const DecimalSeparator separator = RegionalDecimalSeparator();
  if (options.jsonl || options.dbm == "-" || options.watts == "-") return RunStream(options, separator);
  return RunOnce(options, separator);
}
