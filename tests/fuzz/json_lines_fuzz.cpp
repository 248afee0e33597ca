// libFuzzer target for velmora-convert --jsonl as a whole: arbitrary bytes
// go through the line reader (in reads of every size), the request reading,
// the conversion and the answer writing.
//
// Every input line gets exactly one answer line, in order; every answer is
// one JSON object: {"invalid": reason} or the seven members of an answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json_lines.h"
#include "line_reader.h"

#include "require.h"

using namespace velmora;

namespace {

size_t LineCount(std::string_view bytes) {
  size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  if (!bytes.empty() && bytes.back() != '\n') ++lines;
  return lines;
}

void RequireAnswer(const std::string& line) {
  const nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
  Require(answer.is_object(), "an answer is a JSON object");
  if (answer.contains("invalid")) {
    Require(answer.size() == 1 && answer["invalid"].is_string(), "an invalid line names its reason");
    return;
  }
  Require(answer.size() == 7, "an answer has seven members");
  for (const char* field : {"dbm_in", "watt_out", "watt_in", "dbm_out"}) {
    Require(answer.contains(field) && answer[field].is_string(), "the four fields are strings");
  }
  Require(answer["messages"].is_array(), "the messages are a list");
  const auto& end = answer["end"];
  Require(end == "completed" || end == "stopped" || end == "failed", "the end is one of three");
  Require(answer["error"].is_null() == (end != "failed"), "an error exactly when failed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte chooses the size of the reads, so that lines are split
  // across them at every place; the second the longest line held.
  const size_t readSize = 1 + data[0] % 64;
  const size_t maxLineBytes = 1 + size_t{data[1]} * 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  size_t offset = 0;
  LineReader reader(
      [&](char* buffer, size_t capacity) {
        const size_t n = std::min({readSize, capacity, bytes.size() - offset});
        std::memcpy(buffer, bytes.data() + offset, n);
        offset += n;
        return static_cast<ssize_t>(n);
      },
      maxLineBytes, nullptr, readSize);

  char* written = nullptr;
  size_t writtenSize = 0;
  std::FILE* out = open_memstream(&written, &writtenSize);
  const StreamEnd end = RunJsonLines(reader, out, DecimalSeparator::Dot());
  std::fclose(out);
  Require(end.how == StreamEnd::How::AllAnswered, "every line is answered");
  Require(offset == bytes.size(), "the whole input is read");

  const std::string_view answers(written, writtenSize);
  Require(answers.empty() || answers.back() == '\n', "every answer ends its line");
  Require(LineCount(answers) == LineCount(bytes), "one answer per input line");
  size_t from = 0;
  while (from < answers.size()) {
    const size_t to = answers.find('\n', from);
    RequireAnswer(std::string(answers.substr(from, to - from)));
    from = to + 1;
  }
  std::free(written);
  return 0;
}
