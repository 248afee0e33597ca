// The application shell's services for the window: the error box, the user
// message box, news of a locale change, and the application's set-up.
#pragma once

#include <QString>
#include <functional>

class QObject;
class QRect;
class QWidget;

namespace velmora::ui {

// Modal box with the critical icon, the application title, the text and one
// centred "OK" (default and cancel), centred on the screen and never larger
// than half of it (a longer text wraps at any character and scrolls).
// Afterwards `owner`'s window and its focused field are active again.
void ShowErrorBox(QWidget* owner, const QString& text);

// The same box without an icon.
void ShowUserMessage(QWidget* owner, const QString& text);

// Centres a top-level window's frame on `screen` now and again whenever the
// window manager gives it a frame of another size.
void KeepCentred(QWidget* window, const QRect& screen);

// The width a window needs for the window manager to show its whole caption
// beside the frame's buttons.
int CaptionRoom(const QWidget& window);

// The geometry of the screen `owner` is on, or of the primary screen.
QRect ScreenOf(const QWidget* owner);

// Calls `changed` whenever the application hears that the locale has
// changed, for as long as `owner` lives.
void OnLocaleChange(QObject* owner, std::function<void()> changed);

// Sets up the application after it is created: title, icon, the fonts'
// substitutes on this system, the CJK font and the arithmetic mode.
void InitialiseShell();

}  // namespace velmora::ui
