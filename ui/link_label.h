// The maker's link: the link label `lablogin` and the clickable logo `Image1`.
#pragma once

#include <QLabel>
#include <QTimer>

// A label that reports a left click (press on it, release inside it). A
// double click counts as one click. It never takes the keyboard focus.
class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickableLabel(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

// The link label: its text in blue underlined "Times New Roman" of 15 pixels,
// 1 pixel inside its top-left corner, never wrapped, on a transparent ground,
// under a pointing hand. After the pointer has rested on it for 500 ms it
// shows the hint "Go to " and the address, for at most 2500 ms; leaving, a key
// or a mouse button hides the hint.
class LinkLabel : public ClickableLabel {
  Q_OBJECT

 public:
  static constexpr int kHintPauseMs = 500;
  static constexpr int kHintShowMs = 2500;

  explicit LinkLabel(const QString& address, QWidget* parent = nullptr);
  QString hint() const { return hint_; }
  // The small window that shows the hint.
  const QLabel& hintWindow() const { return hintWindow_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showHint();
  void hideHint();
  QString hint_;
  QLabel hintWindow_;
  QTimer pause_;
  QTimer shown_;
};
