// The character filter of the edits: typed input stays numeric.
#pragma once

#include <QString>
#include <optional>

class QKeyEvent;

// The character a key press produces, as the desktop the program was made
// for decides it: Ctrl with a letter gives its control code (Ctrl+V is 22),
// Ctrl+Backspace gives 127, Enter 13, Escape 27. Keys that produce no
// character (Delete, arrows, Home, End, Shift+Insert, Tab) give none.
std::optional<char32_t> KeyCharacter(const QKeyEvent& event);

// Backspace, "-", "." and the digits pass, and so does `separator`, the
// decimal separator in force, so that a decimal-comma locale can type the
// numbers it reads and shows; every other character is dropped.
bool IsAcceptedCharacter(char32_t c, char32_t separator);

// The characters of `text` that pass, in order.
QString AcceptedCharacters(const QString& text, char32_t separator);
