#include "speed_button.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr int kGlyphSize = 16;
constexpr int kSpacing = 4;  // between glyph and caption

QPixmap TransparentGlyph(const QString& path) {
  QImage image(path);
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(QBitmap::fromImage(
      image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
  return pixmap;
}

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void SpeedButton::setGlyph(const QString& normalPath, const QString& doublePath) {
  glyph_ = TransparentGlyph(normalPath);
  glyph2x_ = TransparentGlyph(doublePath);
  glyph2x_.setDevicePixelRatio(2.0);
  update();
}

void SpeedButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void SpeedButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const bool pressed = isDown();
  const QPalette& pal = palette();
  if (pressed || underMouse()) {
    // A 1-pixel edge: light on the top and left, dark on the bottom and right
    // when raised, the other way round when sunken.
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor topLeft = pressed ? dark : light;
    const QColor bottomRight = pressed ? light : dark;
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  }

  const QPixmap& glyph = devicePixelRatioF() >= 1.5 && !glyph2x_.isNull() ? glyph2x_ : glyph_;
  const QString caption = text();
  const QFontMetrics metrics(font());
  const int glyphWidth = glyph.isNull() ? 0 : kGlyphSize;
  const int captionWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
  const int gap = glyphWidth && captionWidth ? kSpacing : 0;
  const int shift = pressed ? 1 : 0;
  int x = (r.width() - (glyphWidth + gap + captionWidth)) / 2 + shift;
  if (glyphWidth) {
    p.drawPixmap(QRect(x, (r.height() - kGlyphSize) / 2 + shift, kGlyphSize, kGlyphSize), glyph);
    x += glyphWidth + gap;
  }
  if (captionWidth) {
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const int height = metrics.height();
    p.drawText(QRect(x, (r.height() - height) / 2 + shift, captionWidth, height),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
  }
}
