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

}  // namespace

std::string AnswerJsonLine(std::string_view line, const DecimalSeparator& localeSeparator) {
  json request = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded()) return Invalid("not valid JSON");
  if (!request.is_object()) return Invalid("not a JSON object");

  FieldSet fields;
  for (const Member& m : kFieldMembers) {
    auto it = request.find(m.name);
    if (it == request.end()) continue;
    if (!it->is_string()) return Invalid(std::string("member \"") + m.name + "\" is not a string");
    fields.Preset(m.field, it->get_ref<const std::string&>());
  }
  DecimalSeparator separator = localeSeparator;
  if (auto it = request.find("separator"); it != request.end()) {
    if (!it->is_string()) return Invalid("member \"separator\" is not a string");
    separator = DecimalSeparator::FromSetting(it->get_ref<const std::string&>());
  }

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
