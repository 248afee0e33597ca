/*
 * Paints a flat button whose look is worked out afresh at each paint from the pressed state, the
 * pointer and the palette, so the event handlers only ask for a repaint. The glyph alone is kept
 * between paints: SetGlyph marks the kept image stale, and GlyphImage redraws it when the pixel
 * ratio or the background differs from the last drawing. PlaceSpeedButton decides where glyph and
 * caption go.
 */
#include "speed_button.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "glyph_shapes.h"
#include "readable_colour.h"

namespace velmora::ui {

namespace {

constexpr int kGlyphSize = velmora::form::kGlyphPixels;
constexpr int kSpacing = velmora::form::kGlyphCaptionGap;

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void SpeedButton::SetGlyph(Glyph glyph) {
  glyph_ = glyph;
  // No screen has a ratio of 0, so the next GlyphImage call misses the cache and draws the new
  // glyph.
  cachedRatio_ = 0;
  update();
}

QImage SpeedButton::GlyphImage(qreal ratio) const {
  if (!glyph_) return {};
  const QColor background = BackgroundBehind(*this);
  if (ratio != cachedRatio_ || background.rgb() != cachedBackground_) {
    const QColor ink = ReadableOn(GlyphColour(*glyph_), background, kGraphicContrast);
    const int pixels = int(std::lround(kGlyphSize * ratio));
    cached_ = DrawGlyph(*glyph_, pixels, ink);
    // The ratio is taken from the rounded size, so the image still measures exactly kGlyphSize: at
    // 16 and a ratio of 1.3, 20.8 rounds to 21 pixels and the image gets 21 / 16 = 1.3125.
    cached_.setDevicePixelRatio(qreal(pixels) / kGlyphSize);
    cachedRatio_ = ratio;
    cachedBackground_ = background.rgb();
  }
  return cached_;
}

void SpeedButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) update();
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
    // Both light-side lines stop a pixel short, leaving the top-right and bottom-left corners to
    // the other colour.
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  }

  const QImage glyph = GlyphImage(devicePixelRatioF());
  const QString caption = text();
  const QFontMetrics metrics(font());
  // Without a glyph, width and gap are both 0, so the caption is placed alone.
  const int glyphWidth = glyph.isNull() ? 0 : kGlyphSize;
  const int captionWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
  const int height = metrics.height();
  const velmora::form::SpeedButtonPlaces at = velmora::form::PlaceSpeedButton(
      r.width(), r.height(), glyphWidth, glyphWidth ? kSpacing : 0, captionWidth, height, pressed);
  if (glyphWidth) p.drawImage(QRect(at.glyphLeft, at.glyphTop, kGlyphSize, kGlyphSize), glyph);
  if (captionWidth) {
    // The caption stands on the window's background, in the colour made for it.
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    p.drawText(QRect(at.captionLeft, at.captionTop, captionWidth, height),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
  }
}

}  // namespace velmora::ui
