/*
 * Runs the conversion once per input line, with a fresh field set each time, so that only the
 * worst ending carries over between lines. AnswerEachLine drives the reading and writing and calls
 * the lambda here for each answer text. Messages and failures go to `err` under the line's number,
 * apart from the answers.
 */
#include "line_mode.h"

#include <new>
#include <string>

#include "failures.h"
#include "field_set.h"
#include "line_reader.h"

namespace velmora {

namespace {

// `text` for a line of standard error: whole, a NUL byte (which would end
// it for the C library) written as "\0".
std::string Printable(std::string text) {
  // The search goes on at `at` + 2, past the two characters just written: a NUL at index 1 becomes
  // indices 1 and 2, and the next look starts at 3.
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 2)) {
    text.replace(at, 1, "\\0");
  }
  return text;
}

// The order of severity that the exit status follows.
CommandOutcome::End Worse(CommandOutcome::End a, CommandOutcome::End b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

}  // namespace

LineModeEnd RunLineMode(LineReader& in, FieldId input, const DecimalSeparator& separator, std::FILE* out,
                        std::FILE* err) {
  const FieldId result = input == FieldId::DbmInput ? FieldId::WattResult : FieldId::DbmResult;
  LineModeEnd end;
  end.stream = AnswerEachLine(in, out, [&](LineReader::Result read, std::string& line, unsigned long number) {
    std::string answer;
    const char* skipped = read == LineReader::Result::TooLarge ? kLineTooLarge : nullptr;
    if (read == LineReader::Result::Line) {
      try {
        FieldSet fields;
        // The line may be moved away, since Next() clears it before the next read.
        fields.Preset(input, std::move(line));
        const CommandOutcome outcome = RunGuarded([&] { RunConversion(fields, separator); });
        for (const std::string& message : fields.Messages()) {
          std::fprintf(err, "line %lu: %s\n", number, message.c_str());
        }
        if (outcome.end == CommandOutcome::End::Failed) {
          std::fprintf(err, "line %lu: %s\n", number, Printable(ErrorBoxText(outcome.message)).c_str());
        }
        end.worst = Worse(end.worst, outcome.end);
        answer = fields.FieldText(result);
      } catch (const std::bad_alloc&) {
        answer.clear();
        skipped = kLineTooLarge;
      }
    } else if (read == LineReader::Result::TooLong) {
      std::fprintf(err, "line %lu: line longer than %zu bytes\n", number, in.MaxLineBytes());
      end.worst = CommandOutcome::End::Failed;
    }
    // One report for both ways of running out of memory: while the line was read, and while it was
    // answered.
    if (skipped) {
      std::fprintf(err, "line %lu: %s\n", number, skipped);
      end.worst = CommandOutcome::End::Failed;
    }
    return answer;
  });
  return end;
}

}  // namespace velmora
