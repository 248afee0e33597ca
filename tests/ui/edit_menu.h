// Finding a command in a field's edit menu, for the window's tests.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

// The command of an edit menu whose text starts with `text`, or null.
inline QAction* MenuCommand(const QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions()) {
    if (a->text().startsWith(text)) return a;
  }
  return nullptr;
}
