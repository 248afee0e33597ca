// The JSON Lines interface of velmora-convert: one request object per input
// line, one result object per output line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "line_reader.h"
#include "number_text.h"

namespace velmora {

// The answer to one line, and whether the line failed for lack of memory
// (the exit status reports it).
struct LineAnswer {
  std::string json;
  bool outOfMemory = false;
};

// Answers one input line (without its line end). `regionalSeparator` is used
// when the request names no separator.
LineAnswer AnswerJsonLine(std::string_view line, const DecimalSeparator& regionalSeparator);

// Answers every line of `in` on `out`, in order, one answer per line, as
// AnswerEachLine writes them; LineFailed when a line failed for lack of
// memory.
StreamEnd RunJsonLines(LineReader& in, std::FILE* out, const DecimalSeparator& regionalSeparator);

}  // namespace velmora
