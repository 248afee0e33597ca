// The application shell's services for the window: the error box, the user
// message box, the guard around every event handler, and the decimal
// separator from the user's locale.
#pragma once

#include <QFont>
#include <QString>
#include <utility>

#include "conversion_command.h"

class QWidget;

// Modal box with the critical icon, one OK button and the application title.
// Afterwards `owner`'s window and its focused field are active again.
void ShowErrorBox(QWidget* owner, const QString& text);

// Modal box with no icon, the application title, the text word-wrapped to at
// most half the screen width and one centred "OK" (default and cancel); it
// is centred on the screen.
void ShowUserMessage(QWidget* owner, const QString& text);

// Runs an event handler of `owner`: the silent stop is dropped, any other
// failure is shown in the error box, and the program goes on. No exception
// ever reaches the toolkit's own frames.
template <typename Handler>
void RunGuardedHandler(QWidget* owner, Handler&& handler) {
  const velmora::CommandOutcome outcome = velmora::RunGuarded(std::forward<Handler>(handler));
  if (outcome.end == velmora::CommandOutcome::End::Failed) {
    ShowErrorBox(owner, QString::fromStdString(velmora::ErrorBoxText(outcome.message)));
  }
}

// `font` with the window's own small CJK font as its first fallback, so that
// the fixed Chinese texts need not open the large system CJK font.
QFont WithInterfaceFallback(QFont font);

// Reads the decimal separator from the user's locale into the number rules.
void ReadDecimalSeparator();

// Sets up the application after it is created: title, the fonts' substitutes
// on this system, the arithmetic mode, and the decimal separator, read now
// and again whenever the application hears that the locale has changed.
void InitialiseShell();
