#include "json_lines.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <nlohmann/json.hpp>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "field_set.h"
#include "json_string.h"

namespace velmora {

namespace {

using nlohmann::json;

std::string Invalid(std::string_view reason) {
  std::string out = "{\"invalid\":";
  AppendJsonString(out, reason);
  out += '}';
  return out;
}

const char* EndName(CommandOutcome::End end) {
  switch (end) {
    case CommandOutcome::End::Completed: return "completed";
    case CommandOutcome::End::Stopped: return "stopped";
    case CommandOutcome::End::Failed: return "failed";
  }
  return "failed";
}

struct Member {
  const char* name;
  FieldId field;
};
constexpr Member kFieldMembers[] = {
    {"dbm_in", FieldId::DbmInput},
    {"watt_out", FieldId::WattResult},
    {"watt_in", FieldId::WattInput},
    {"dbm_out", FieldId::DbmResult},
};
constexpr const char* kSeparatorMember = "separator";
constexpr size_t kMemberCount = std::size(kFieldMembers) + 1;  // the separator last

// Reads a request with the JSON library's event interface: only the members
// of the contract are kept, so no document is built for each line. The last
// of duplicate members wins, as in a parsed document.
class RequestReader : public nlohmann::json_sax<json> {
 public:
  struct Member {
    bool present = false;
    bool isString = false;
    std::string text;
  };
  Member members[kMemberCount];
  bool isObject = false;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool string(string_t& value) override {
    if (depth_ == 1 && current_) {
      current_->isString = true;
      current_->text = std::move(value);
    }
    return Value();
  }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    current_ = nullptr;
    if (depth_ != 1) return true;
    for (size_t i = 0; i < kMemberCount; ++i) {
      const char* member = i < std::size(kFieldMembers) ? kFieldMembers[i].name : kSeparatorMember;
      if (name == member) {
        current_ = &members[i];
        *current_ = Member{true, false, {}};
      }
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool Value() {
    if (depth_ == 1) current_ = nullptr;
    return true;
  }
  bool Open(bool object) {
    if (depth_ == 0) isObject = object;
    if (depth_ == 1) current_ = nullptr;  // a member that is not a string
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }
  int depth_ = 0;
  Member* current_ = nullptr;
};

// Lines up to this size keep their buffer for the next line; after a larger
// one the buffer and the heap it grew are given back.
constexpr size_t kKeptLineBytes = 1 << 20;

void ReleaseLine(std::string& line) {
  std::string().swap(line);
#if defined(__GLIBC__)
  // glibc keeps freed blocks below its (adaptive) mapping threshold in the
  // heap; trimming returns them, so one huge line does not stay resident.
  malloc_trim(0);
#endif
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The grammar of a JSON number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view t) {
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    return i > from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// JSON numbers have any size, but the JSON library refuses one beyond the
// range of a double. The contract reads no number, so a line with numbers is
// judged in a copy where each one is written 0 (padded with spaces to keep
// every other byte in place): the same tokens, of values the library takes.
std::optional<std::string> WithNumbersAsZero(std::string_view line) {
  auto isNumberByte = [](char c) { return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; };
  std::optional<std::string> copy;
  bool inString = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && !IsDigit(c)) continue;
    size_t end = i;
    while (end < line.size() && isNumberByte(line[end])) ++end;
    if (IsJsonNumber(line.substr(i, end - i))) {
      if (!copy) copy.emplace(line);
      (*copy)[i] = '0';
      std::fill(copy->begin() + static_cast<std::ptrdiff_t>(i) + 1, copy->begin() + static_cast<std::ptrdiff_t>(end),
                ' ');
    }
    i = end - 1;
  }
  return copy;
}

// Reads a request line into `fields` and `separator` (the regional one unless
// the line names its own); returns why the line is invalid, if it is.
std::optional<std::string> ReadRequest(std::string_view line, FieldSet& fields, DecimalSeparator& separator) {
  // The JSON reader takes a NUL byte for the end of its input; a raw NUL is
  // never part of a JSON text, so such a line is judged here, whole.
  if (line.find('\0') != std::string_view::npos) return "not valid JSON";
  const std::optional<std::string> numbersAsZero = WithNumbersAsZero(line);
  const std::string_view judged = numbersAsZero ? std::string_view(*numbersAsZero) : line;
  RequestReader request;
  if (!json::sax_parse(judged.begin(), judged.end(), &request)) return "not valid JSON";
  if (!request.isObject) return "not a JSON object";
  for (size_t i = 0; i < kMemberCount; ++i) {
    const RequestReader::Member& m = request.members[i];
    if (m.present && !m.isString) {
      const char* name = i < std::size(kFieldMembers) ? kFieldMembers[i].name : kSeparatorMember;
      return std::string("member \"") + name + "\" is not a string";
    }
  }
  for (size_t i = 0; i < std::size(kFieldMembers); ++i) {
    if (request.members[i].present) fields.Preset(kFieldMembers[i].field, std::move(request.members[i].text));
  }
  const RequestReader::Member& separatorMember = request.members[kMemberCount - 1];
  if (separatorMember.present) separator = DecimalSeparator::FromSetting(separatorMember.text);
  return std::nullopt;
}

// The answer object: the four fields, the messages in order, how the run ended.
std::string WriteAnswer(const FieldSet& fields, const CommandOutcome& outcome) {
  std::string out;
  out.reserve(160);
  char sep = '{';
  for (const Member& m : kFieldMembers) {
    out += sep;
    sep = ',';
    out += '"';
    out += m.name;
    out += "\":";
    AppendJsonString(out, fields.Text(m.field));
  }
  out += ",\"messages\":[";
  sep = '\0';
  for (const std::string& message : fields.Messages()) {
    if (sep) out += sep;
    sep = ',';
    AppendJsonString(out, message);
  }
  out += "],\"end\":\"";
  out += EndName(outcome.end);
  out += "\",\"error\":";
  if (outcome.end == CommandOutcome::End::Failed) {
    out += "{\"class\":";
    AppendJsonString(out, outcome.failureClass);
    out += ",\"message\":";
    AppendJsonString(out, outcome.message);
    out += '}';
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

}  // namespace

LineAnswer AnswerJsonLine(std::string_view line, const DecimalSeparator& regionalSeparator) {
  FieldSet fields;
  DecimalSeparator separator = regionalSeparator;
  if (std::optional<std::string> invalid = ReadRequest(line, fields, separator)) return {Invalid(*invalid)};
  const CommandOutcome outcome = RunGuarded([&] { RunConversion(fields, separator); });
  return {WriteAnswer(fields, outcome), outcome.failureClass == std::string_view(kOutOfMemoryClass)};
}

StreamEnd RunJsonLines(LineReader& in, std::FILE* out, const DecimalSeparator& regionalSeparator) {
  bool lineFailed = false;
  StreamEnd end = AnswerEachLine(in, out, [&](LineReader::Result read, std::string& line, unsigned long) {
    LineAnswer answer;
    try {
      switch (read) {
        case LineReader::Result::TooLong:
          answer = {Invalid("line longer than " + std::to_string(in.MaxLineBytes()) + " bytes")};
          break;
        case LineReader::Result::TooLarge: answer = {Invalid(kLineTooLarge), true}; break;
        default: answer = AnswerJsonLine(line, regionalSeparator); break;
      }
    } catch (const std::bad_alloc&) {
      answer = {Invalid(kLineTooLarge), true};
    }
    if (line.capacity() > kKeptLineBytes) ReleaseLine(line);
    lineFailed = lineFailed || answer.outOfMemory;
    return std::move(answer.json);
  });
  if (end.how == StreamEnd::How::AllAnswered && lineFailed) end.how = StreamEnd::How::LineFailed;
  return end;
}

}  // namespace velmora
