/*
 * Cuts the middle out of an overlong message, leaving its start, an ellipsis and its end.
 */
#include "box_text.h"

namespace velmora::form {

namespace {

constexpr char16_t kEllipsis = u'\u2026';

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string ShownMessage(std::u16string_view text, std::size_t most) {
  if (text.size() <= most) return std::u16string(text);
  // For 1500 units and a limit of 1000, head is 499 and tail is 1000, which leaves 499 + 1 + 500.
  std::size_t head = (most - 1) / 2, tail = text.size() - (most - 1 - head);
  if (head > 0 && IsHighSurrogate(text[head - 1])) --head;
  if (IsLowSurrogate(text[tail])) ++tail;
  std::u16string shown(text.substr(0, head));
  shown += kEllipsis;
  shown += text.substr(tail);
  return shown;
}

}  // namespace velmora::form
