#include "fonts.h"

#include <QString>
#include <QStringList>

namespace velmora::ui {

namespace {

// The small CJK font among the program's resources: the few Chinese
// characters of the window.
const QString kInterfaceCjkFamily = QStringLiteral("Velmora CJK");

}  // namespace

QFont WithInterfaceFallback(QFont font) {
  QStringList families = font.families();
  if (families.isEmpty()) families << font.family();
  families << kInterfaceCjkFamily;
  font.setFamilies(families);
  return font;
}

QFont InterfaceFont(Face face, int pixelSize) {
  QFont font;
  switch (face) {
    case Face::SansSerifWithCjk:
      // The CJK font leads: its line metrics have always set where the text
      // of a field sits. It has no Latin letters; those come from the next.
      font.setFamilies({kInterfaceCjkFamily, QStringLiteral("Liberation Sans")});
      break;
    case Face::SansSerif: font.setFamilies({QStringLiteral("Liberation Sans")}); break;
    case Face::Serif: font.setFamilies({QStringLiteral("Liberation Serif")}); break;
  }
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace velmora::ui
