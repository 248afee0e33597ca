// The maker's link: the link label `lablogin` and the clickable logo `Image1`.
#pragma once

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <span>

#include "embedded_image.h"
#include "form.h"

namespace velmora::ui {

// A label that reports a left click (press on it, release inside it). A
// double click counts as one click. It never takes the keyboard focus.
class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickableLabel(QWidget* parent = nullptr);
  // A click from elsewhere: a screen reader's Press action.
  void Click() { emit clicked(); }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

// The logo `Image1`: a picture shown at its natural size, drawn from the
// version made for the screen's pixel density (the logo at scale 1, and
// renderings at larger ratios), so that it stays sharp at any scale factor.
class LogoPicture : public ClickableLabel {
  Q_OBJECT

 public:
  // `pictures` are the logo made for several ratios; the one for ratio 1
  // gives the natural size.
  explicit LogoPicture(std::span<const EmbeddedImage> pictures, QWidget* parent = nullptr);
  QSize NaturalSize() const { return natural_; }
  // The logo as it is painted at `ratio` device pixels per pixel.
  QImage Picture(qreal ratio) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::span<const EmbeddedImage> pictures_;
  QSize natural_;
  mutable QImage cached_;
  mutable qreal cachedRatio_ = 0;
};

// The link label: its text in blue underlined "Times New Roman" of 15 pixels,
// 1 pixel inside its top-left corner, never wrapped, on a transparent background,
// under a pointing hand. After the pointer has rested on it for a while it
// shows its tooltip, for a while at most (velmora::form::kTooltipPauseMs,
// kTooltipShowMs); leaving, a key or a mouse button hides the tooltip.
class LinkLabel : public ClickableLabel {
  Q_OBJECT

 public:
  // The link's blue, kept wherever it is readable on the window's background.
  static constexpr QColor kLinkBlue{velmora::form::kLinkInk.red, velmora::form::kLinkInk.green,
                                    velmora::form::kLinkInk.blue};

  LinkLabel(const QString& text, const QString& tooltip, QWidget* parent = nullptr);
  QString Tooltip() const { return tooltip_; }
  // The small window that shows the tooltip.
  const QLabel& TooltipWindow() const { return tooltipWindow_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The link's colour: its blue, or a lighter one on a dark background.
  void FollowBackground();
  void ShowTooltip();
  void HideTooltip();
  QString tooltip_;
  QLabel tooltipWindow_;
  QTimer pause_;
  QTimer shown_;
};

}  // namespace velmora::ui
