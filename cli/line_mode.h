// The line mode of velmora-convert: one input text per line in, one result
// per line out.
#pragma once

#include <cstdio>

#include "conversion_command.h"
#include "line_reader.h"

namespace velmora {

// How a run of the line mode ended: as a stream, and the worst ending of
// the command over all lines (a line that could not be held counts as a
// failure).
struct LineModeEnd {
  StreamEnd stream;
  CommandOutcome::End worst = CommandOutcome::End::Completed;
};

// Converts each line of `in` as the text of the input field `input`, the
// other input empty, and writes exactly one line to `out` per input line:
// the result, or nothing where the line gave none. Messages and failures go
// to `err` as "line N: ...". The output is written as AnswerEachLine writes
// it. Numbers are read and written with `separator`.
LineModeEnd RunLineMode(LineReader& in, FieldId input, const DecimalSeparator& separator, std::FILE* out,
                        std::FILE* err);

}  // namespace velmora
