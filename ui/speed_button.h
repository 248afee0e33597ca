// A flat speed button: draws nothing when idle but its glyph and caption, a
// raised 1-pixel edge under the pointer and a sunken edge while pressed, with
// the content shifted by one pixel. It never takes the keyboard focus.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

class SpeedButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SpeedButton(QWidget* parent = nullptr);

  // The glyph from a 16 × 16 picture and its 32 × 32 version for screens of
  // twice the density; the colour of the lower-left pixel is transparent.
  void setGlyph(const QString& normalPath, const QString& doublePath);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPixmap glyph_, glyph2x_;
};
