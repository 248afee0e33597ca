// What screen readers are told about the window's own kinds of widget.
#pragma once

class QDialog;
class QString;
class QWidget;

// The converter window is a frame (not an anonymous filler), the link label
// a link and the logo a picture, both with a Press action that opens the site,
// and a field an editable text whose whole text screen readers can read.
void InstallAccessibleRoles();

// `box` is an alert: when it opens, screen readers announce it with the
// labels in it and its description.
void MakeAlert(QDialog* box);

// Screen readers announce `text` as a notification of `window`, without
// taking the keyboard from where it is.
void Announce(QWidget* window, const QString& text);
