/*
 * Reduces a key event to at most one code point, and a string to the characters the form accepts.
 * Key codes and Ctrl combinations are decided first; the event's own text is read only when none
 * of them settles the answer.
 */
#include "key_filter.h"

#include <QKeyEvent>

#include "form.h"

namespace velmora::ui {

std::optional<char32_t> KeyCharacter(const QKeyEvent& event) {
  const int key = event.key();
  // Tab and Delete can carry a control character as their text, so they leave before it is read.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return std::nullopt;
  const Qt::KeyboardModifiers mods = event.modifiers();
  // Ctrl together with Alt skips this block and is decided by the key or text below.
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return char32_t(key - Qt::Key_A + 1);
    switch (key) {
      case Qt::Key_BracketLeft: return 27;
      case Qt::Key_Backslash: return 28;
      case Qt::Key_BracketRight: return 29;
      case Qt::Key_AsciiCircum: return 30;
      case Qt::Key_Underscore: return 31;
      case Qt::Key_Backspace: return 127;
      case Qt::Key_Return:
      case Qt::Key_Enter: return 10;
      default: return std::nullopt;  // Ctrl+digit, Ctrl+Insert, ...: no character
    }
  }
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
  }
  const QString text = event.text();
  if (text.isEmpty()) return std::nullopt;
  return text.toUcs4().value(0);
}

QString AcceptedCharacters(const QString& text, char32_t separator) {
  QString out;
  for (char32_t c : text.toUcs4()) {
    if (velmora::form::IsAcceptedCharacter(c, separator)) out += QString::fromUcs4(&c, 1);
  }
  return out;
}

}  // namespace velmora::ui
