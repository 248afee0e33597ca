// What a message box shows of its message, for every front end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::form {

// A longer message is shown shortened in the middle: laying out a quoted
// megabyte would take a box seconds and show nothing a reader can use. In
// UTF-16 code units, as both platforms' boxes count them.
inline constexpr std::size_t kShownMessageUnits = 1000;

// `text` with its middle replaced by "…" so that at most `most` code units
// remain; a surrogate pair is never split.
std::u16string ShownMessage(std::u16string_view text, std::size_t most = kShownMessageUnits);

// `text` with `lineBreak` put into each word (a run without a space, tab or
// line break) that `width` measures wider than `most`, after the last
// character of each of its lines that still fits: a box that wraps between
// words alone then stays within `most`. Every character is kept and no
// surrogate pair split; a line holds one character at least.
std::u16string BrokenToWidth(std::u16string_view text, const std::function<int(std::u16string_view)>& width, int most,
                             std::u16string_view lineBreak);

}  // namespace velmora::form
