// The window's fonts.
#pragma once

#include <QFont>

// `font` with the window's own small CJK font as its first fallback, so that
// the fixed Chinese texts need not open the large system CJK font.
QFont WithInterfaceFallback(QFont font);

// The window's two faces, "MS Sans Serif" and "Times New Roman", at a size in
// pixels. They are asked for by the metric-compatible families the package
// installs: a family that is not installed costs a failed match and then a
// sort of every font on the system, at every start. The sans serif comes with
// the window's CJK font, or alone for texts of Latin letters only (each font
// at each size is one more font file set up at start-up).
enum class Face { SansSerifWithCjk, SansSerif, Serif };
QFont InterfaceFont(Face face, int pixelSize);
