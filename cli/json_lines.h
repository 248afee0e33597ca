// The JSON Lines interface of velmora-convert: one request object per input
// line, one result object per output line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "number_text.h"

namespace velmora {

// Answers one input line (without its line end). `localeSeparator` is used
// when the request names no separator.
std::string AnswerJsonLine(std::string_view line, const DecimalSeparator& localeSeparator);

// Answers every line of `in` on `out`, flushing after each line unless `out`
// is a regular file.
void RunJsonLines(std::FILE* in, std::FILE* out, const DecimalSeparator& localeSeparator);

}  // namespace velmora
