#include "link_label.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QToolTip>

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::NoFocus); }

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The first press and release of a double click have clicked already.
  pressed_ = false;
  event->accept();
}

LinkLabel::LinkLabel(const QString& address, QWidget* parent)
    : ClickableLabel(parent),
      hint_(QStringLiteral("Go to ") + address),
      hintWindow_(hint_, nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget) {
  // The hint looks like the desktop's tool tips, but shows and hides exactly
  // when this label says so.
  hintWindow_.setObjectName("lablogin-hint");
  hintWindow_.setTextFormat(Qt::PlainText);
  hintWindow_.setForegroundRole(QPalette::ToolTipText);
  hintWindow_.setBackgroundRole(QPalette::ToolTipBase);
  hintWindow_.setPalette(QToolTip::palette());
  hintWindow_.setFont(QToolTip::font());
  hintWindow_.setAutoFillBackground(true);
  hintWindow_.setFrameStyle(QFrame::Box | QFrame::Plain);
  hintWindow_.setMargin(2);
  setText(address);
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMargin(1);
  QFont font("Times New Roman");
  font.setPixelSize(15);
  font.setUnderline(true);
  setFont(font);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(pal);
  setAutoFillBackground(false);
  setCursor(Qt::PointingHandCursor);
  pause_.setSingleShot(true);
  pause_.setInterval(kHintPauseMs);
  connect(&pause_, &QTimer::timeout, this, &LinkLabel::showHint);
  shown_.setSingleShot(true);
  shown_.setInterval(kHintShowMs);
  connect(&shown_, &QTimer::timeout, this, &LinkLabel::hideHint);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  ClickableLabel::enterEvent(event);
  pause_.start();
}

void LinkLabel::leaveEvent(QEvent* event) {
  ClickableLabel::leaveEvent(event);
  pause_.stop();
  hideHint();
}

void LinkLabel::showHint() {
  hintWindow_.adjustSize();
  hintWindow_.move(QCursor::pos() + QPoint(2, 18));
  hintWindow_.show();
  shown_.start();
  qApp->installEventFilter(this);
}

void LinkLabel::hideHint() {
  shown_.stop();
  qApp->removeEventFilter(this);
  hintWindow_.hide();
}

bool LinkLabel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      hideHint();
      break;
    default:
      break;
  }
  return ClickableLabel::eventFilter(watched, event);
}
