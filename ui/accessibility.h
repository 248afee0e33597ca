// What screen readers are told about the window's own kinds of widget.
#pragma once

#include <QAccessible>

class QString;
class QWidget;

namespace velmora::ui {

// The link label is a link and the logo a picture, both with a Press action
// that opens the site, and a field an editable text whose whole text screen
// readers can read, offsets counted in characters as AT-SPI counts them.
void InstallAccessibleRoles();

// What screen readers take `widget` for, where the toolkit would take it for
// something else: the converter window is a frame (not an anonymous
// filler); a box is an alert, announced when it opens with the labels in it
// and its description. Given before anything asks about the widget.
void GiveAccessibleRole(QWidget* widget, QAccessible::Role role);

// Screen readers announce `text` as a notification of `window`, without
// taking the keyboard from where it is.
void Announce(QWidget* window, const QString& text);

}  // namespace velmora::ui
