// The JSON Lines interface of velmora-convert: one request object per input
// line, one result object per output line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "number_text.h"

namespace velmora {

class LineReader;

// The answer to a line that could not be held or answered for lack of memory.
inline constexpr const char* kLineTooLarge = "line too large for the memory available";

// The answer to one line, and whether the line failed for lack of memory
// (the exit status reports it).
struct LineAnswer {
  std::string json;
  bool outOfMemory = false;
};

// Answers one input line (without its line end). `localeSeparator` is used
// when the request names no separator.
LineAnswer AnswerJsonLine(std::string_view line, const DecimalSeparator& localeSeparator);

// How a stream of requests ended.
struct StreamEnd {
  enum class How { AllAnswered, LineFailed, ReadFailed, WriteFailed };
  How how = How::AllAnswered;
  int error = 0;  // the errno of a failed read or write
};

// Answers every line of `in` on `out`, in order, one answer per line. The
// output is flushed before every read that may wait for input, so answers
// to interactive input come at once and a stream of waiting lines is written
// in large blocks. A failed read or write ends the stream at once.
StreamEnd RunJsonLines(LineReader& in, std::FILE* out, const DecimalSeparator& localeSeparator);

}  // namespace velmora
