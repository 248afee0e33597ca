// What a message box shows of its message, for every front end.
#pragma once

#include <cstddef>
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

}  // namespace velmora::form
