#include "json_lines.h"

#include <sys/stat.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "field_set.h"

namespace velmora {

namespace {

using nlohmann::json;

// Appends `text` as a JSON string. Texts come from parsed JSON or from the
// conversion, so they are well-formed UTF-8 and pass through unchanged.
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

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
    {"dbm_in", FieldId::Edt_M_MtoW},
    {"watt_out", FieldId::Edt_W_MtoW},
    {"watt_in", FieldId::Edt_W_WtoM},
    {"dbm_out", FieldId::Edt_M_WtoM},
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
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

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

}  // namespace

std::string AnswerJsonLine(std::string_view line, const DecimalSeparator& localeSeparator) {
  RequestReader request;
  if (!json::sax_parse(line.begin(), line.end(), &request)) return Invalid("not valid JSON");
  if (!request.isObject) return Invalid("not a JSON object");
  for (size_t i = 0; i < kMemberCount; ++i) {
    const RequestReader::Member& m = request.members[i];
    if (m.present && !m.isString) {
      const char* name = i < std::size(kFieldMembers) ? kFieldMembers[i].name : kSeparatorMember;
      return Invalid(std::string("member \"") + name + "\" is not a string");
    }
  }
  FieldSet fields;
  for (size_t i = 0; i < std::size(kFieldMembers); ++i) {
    if (request.members[i].present) fields.Preset(kFieldMembers[i].field, std::move(request.members[i].text));
  }
  const RequestReader::Member& separatorMember = request.members[kMemberCount - 1];
  const DecimalSeparator separator = separatorMember.present
                                         ? DecimalSeparator::FromSetting(separatorMember.text)
                                         : localeSeparator;

  SetDecimalSeparator(separator);
  const CommandOutcome outcome = RunGuarded([&] { SpeedButton3Click(fields); });

  std::string out;
  out.reserve(160);
  char sep = '{';
  for (const Member& m : kFieldMembers) {
    out += sep;
    sep = ',';
    out += '"';
    out += m.name;
    out += "\":";
    AppendJsonString(out, fields.FieldText(m.field));
  }
  out += ",\"messages\":[";
  bool first = true;
  for (const auto& e : fields.Events()) {
    if (e.kind != FieldSet::Event::Kind::Message) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, e.text);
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

void RunJsonLines(std::FILE* in, std::FILE* out, const DecimalSeparator& localeSeparator) {
  struct stat st {};
  const bool flushEachLine = fstat(fileno(out), &st) != 0 || !S_ISREG(st.st_mode);
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&buffer, &capacity, in)) >= 0) {
    std::string_view line(buffer, static_cast<size_t>(length));
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    std::string answer = AnswerJsonLine(line, localeSeparator);
    answer += '\n';
    std::fwrite(answer.data(), 1, answer.size(), out);
    if (flushEachLine) std::fflush(out);
  }
  std::free(buffer);
  std::fflush(out);
}

}  // namespace velmora
