// What screen readers are told about the window's own kinds of widget.
#pragma once

// The converter window is a frame (not an anonymous filler), the link label
// a link and the logo a picture, both with a Press action that opens the site,
// and a field an editable text whose whole text screen readers can read.
void InstallAccessibleRoles();
