// The window's fonts.
#pragma once

#include <QFont>

#include "form.h"

namespace velmora::ui {

// `font` with the window's own small CJK font as its first fallback, so that
// the fixed Chinese texts need not open the large system CJK font.
QFont WithInterfaceFallback(QFont font);

// The window's two faces, "MS Sans Serif" and "Times New Roman", at a size in
// pixels. They are asked for by the metric-compatible families the package
// installs: a family that is not installed costs a failed match and then a
// sort of every font on the system, at every start. (Each font at each size
// is one more font file set up at start-up.)
using Face = velmora::form::Face;
QFont InterfaceFont(Face face, int pixelSize);
inline QFont InterfaceFont(velmora::form::Font font) { return InterfaceFont(font.face, font.pixels); }

}  // namespace velmora::ui
