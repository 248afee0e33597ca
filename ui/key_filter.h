// The character filter of the edits: typed input stays numeric.
#pragma once

#include <QString>
#include <optional>

class QKeyEvent;

namespace velmora::ui {

// The character a key press produces, as the desktop the program was made
// for decides it: Ctrl with a letter gives its control code (Ctrl+V is 22),
// Ctrl+Backspace gives 127, Enter 13, Escape 27. Keys that produce no
// character (Delete, arrows, Home, End, Shift+Insert, Tab) give none.
std::optional<char32_t> KeyCharacter(const QKeyEvent& event);

// The characters of `text` that pass the key filter
// (velmora::form::IsAcceptedCharacter), in order.
QString AcceptedCharacters(const QString& text, char32_t separator);

}  // namespace velmora::ui
