// Four field texts held in memory, with a record of what a command did to them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "conversion_command.h"

namespace velmora {

class FieldSet : public ConversionView {
 public:
  // One write or message, in the order the command made them.
  struct Event {
    enum class Kind { Write, Message };
    Kind kind;
    std::optional<FieldId> field;  // the field written; none for a message
    std::string text;
    friend bool operator==(const Event&, const Event&) = default;
  };

  std::string FieldText(FieldId field) override { return Text(field); }
  void SetFieldText(FieldId field, const std::string& text) override {
    texts_[Index(field)] = text;
    events_.push_back({Event::Kind::Write, field, text});
  }
  void ShowMessage(const std::string& text) override { events_.push_back({Event::Kind::Message, std::nullopt, text}); }

  // Sets a field before a run, without recording it.
  void Preset(FieldId field, std::string text) { texts_[Index(field)] = std::move(text); }
  const std::string& Text(FieldId field) const { return texts_[Index(field)]; }
  const std::vector<Event>& Events() const { return events_; }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const Event& e : events_) {
      if (e.kind == Event::Kind::Message) out.push_back(e.text);
    }
    return out;
  }

 private:
  static size_t Index(FieldId field) { return static_cast<size_t>(field); }
  std::array<std::string, 4> texts_;
  std::vector<Event> events_;
};

}  // namespace velmora
