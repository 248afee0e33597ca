/*
 * Prepares text for a box of limited size. One function cuts the middle out of a long text, the
 * other puts breaks inside words too wide for a line. Both count in UTF-16 code units and use the
 * surrogate tests to keep pairs whole.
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
  // The ellipsis takes one of the units. For 2500 units and a limit of 1000, head is 499 and tail
  // starts at 2000, so 499 + 1 + 500 remain.
  std::size_t head = (most - 1) / 2, tail = text.size() - (most - 1 - head);
  if (head > 0 && IsHighSurrogate(text[head - 1])) --head;
  if (IsLowSurrogate(text[tail])) ++tail;
  std::u16string shown(text.substr(0, head));
  shown += kEllipsis;
  shown += text.substr(tail);
  return shown;
}

std::u16string BrokenToWidth(std::u16string_view text, const std::function<int(std::u16string_view)>& width, int most,
                             std::u16string_view lineBreak) {
  auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  std::u16string broken;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isSpace(text[i])) {
      broken += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !isSpace(text[end])) ++end;
    const std::u16string_view word = text.substr(i, end - i);
    i = end;
    if (width(word) <= most) {
      broken += word;
      continue;
    }
    std::size_t line = 0;
    for (std::size_t at = 0; at < word.size();) {
      const bool pair = IsHighSurrogate(word[at]) && at + 1 < word.size() && IsLowSurrogate(word[at + 1]);
      const std::size_t next = at + (pair ? 2 : 1);
      // Testing at > line keeps a character wider than the limit on a line of its own, with no
      // empty line before it.
      if (at > line && width(word.substr(line, next - line)) > most) {
        broken += word.substr(line, at - line);
        broken += lineBreak;
        line = at;
      }
      at = next;
    }
    broken += word.substr(line);
  }
  return broken;
}

}  // namespace velmora::form
