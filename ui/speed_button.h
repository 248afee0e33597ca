// A flat speed button: draws nothing when idle but its glyph and caption, a
// raised 1-pixel edge under the pointer and a sunken edge while pressed, with
// the content shifted by one pixel. It never takes the keyboard focus.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <optional>

#include "glyphs.h"

namespace velmora::ui {

class SpeedButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SpeedButton(QWidget* parent = nullptr);

  // The 16 × 16 glyph, drawn at the screen's pixel density in its own colour,
  // or a lighter or darker shade of it where the background behind the button
  // would swallow that colour.
  void SetGlyph(Glyph glyph);
  // The glyph as it is painted now, at `ratio` device pixels per pixel.
  QImage GlyphImage(qreal ratio) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::optional<Glyph> glyph_;
  mutable QImage cached_;  // the last glyph drawn, for its ratio and background
  mutable qreal cachedRatio_ = 0;
  mutable QRgb cachedBackground_ = 0;
};

}  // namespace velmora::ui
