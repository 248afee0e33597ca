/*
 * Provides a label that reports clicks, and builds a picture and a link on it. The picture is
 * scaled to the screen's ratio and cached for the last ratio asked. The link runs its tooltip from
 * two single-shot timers: entering starts the first, whose timeout shows the tooltip and starts
 * the second, whose timeout hides it. While the tooltip is open the link filters the whole
 * application's events, so a key or mouse press elsewhere in the program hides it too.
 */
#include "link_label.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "embedded_images.h"
#include "readable_colour.h"
#include "fonts.h"
#include <QMouseEvent>
#include <QToolTip>

namespace velmora::ui {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::NoFocus); }

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  // The flag follows the latest press, so pressing another button while the left one is down
  // cancels the click.
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  // Emitted last, so that a slot runs after the flag is reset and the base class has handled the
  // release.
  if (click) emit clicked();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The first press and release of a double click have clicked already.
  pressed_ = false;
  event->accept();
}

namespace {

// Where a tooltip opens: right of the pointer and below its arrow, or this far
// above the pointer when there is no room below.
constexpr QPoint kTooltipOffset{2, 18};
constexpr int kTooltipGap = 2;

}  // namespace

LogoPicture::LogoPicture(std::span<const EmbeddedImage> pictures, QWidget* parent)
    : ClickableLabel(parent), pictures_(pictures) {
  const EmbeddedImage& natural = PictureForRatio(pictures_, 1.0);
  natural_ = QSize(natural.width, natural.height);
}

QImage LogoPicture::Picture(qreal ratio) const {
  // The cached ratio starts at 0, so the first call with a real ratio builds the image.
  if (ratio == cachedRatio_) return cached_;
  // Scaled smoothly where the ratio is not the one the picture was made for.
  QImage image = ImageOf(PictureForRatio(pictures_, ratio));
  // A natural width of 101 at ratio 1.5 gives 151.5, rounded to 152 device pixels.
  const QSize device(int(std::lround(natural_.width() * ratio)), int(std::lround(natural_.height() * ratio)));
  if (image.size() != device) image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Makes the painter draw the image at its natural size in logical pixels; without it the picture
  // would come out `ratio` times too large.
  image.setDevicePixelRatio(ratio);
  cached_ = image;
  cachedRatio_ = ratio;
  return cached_;
}

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPointF(0, 0), Picture(devicePixelRatioF()));
}

LinkLabel::LinkLabel(const QString& text, const QString& tooltip, QWidget* parent)
    : ClickableLabel(parent),
      tooltip_(tooltip),
      tooltipWindow_(tooltip_, nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget) {
  // The tooltip looks like the desktop's tool tips, but shows and hides exactly
  // when this label says so.
  tooltipWindow_.setObjectName("link-tooltip");
  tooltipWindow_.setTextFormat(Qt::PlainText);
  tooltipWindow_.setForegroundRole(QPalette::ToolTipText);
  tooltipWindow_.setBackgroundRole(QPalette::ToolTipBase);
  tooltipWindow_.setPalette(QToolTip::palette());
  tooltipWindow_.setFont(QToolTip::font());
  tooltipWindow_.setAutoFillBackground(true);
  tooltipWindow_.setFrameStyle(QFrame::Box | QFrame::Plain);
  tooltipWindow_.setMargin(2);
  setText(text);
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMargin(velmora::form::kLinkMargin);
  QFont font = InterfaceFont(velmora::form::kLinkFont);
  font.setUnderline(true);
  setFont(font);
  setAutoFillBackground(false);
  setForegroundRole(QPalette::WindowText);
  // Comes after the foreground role is set, since it reads and writes the palette entry of that
  // role.
  FollowBackground();
  setCursor(Qt::PointingHandCursor);
  pause_.setSingleShot(true);
  pause_.setInterval(velmora::form::kTooltipPauseMs);
  connect(&pause_, &QTimer::timeout, this, &LinkLabel::ShowTooltip);
  shown_.setSingleShot(true);
  shown_.setInterval(velmora::form::kTooltipShowMs);
  connect(&shown_, &QTimer::timeout, this, &LinkLabel::HideTooltip);
}

void LinkLabel::FollowBackground() {
  const QColor ink = ReadableOn(kLinkBlue, BackgroundBehind(*this), kTextContrast);
  // setPalette below raises a PaletteChange, which leads back here through changeEvent; returning
  // once the ink is right ends the cycle.
  if (palette().color(foregroundRole()) == ink) return;
  QPalette pal = palette();
  pal.setColor(foregroundRole(), ink);
  setPalette(pal);
}

void LinkLabel::changeEvent(QEvent* event) {
  ClickableLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) FollowBackground();
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  ClickableLabel::enterEvent(event);
  pause_.start();
}

void LinkLabel::leaveEvent(QEvent* event) {
  ClickableLabel::leaveEvent(event);
  // Covers a pointer that leaves before the tooltip has opened; the next line covers one that
  // leaves afterwards.
  pause_.stop();
  HideTooltip();
}

void LinkLabel::ShowTooltip() {
  // The placement below depends on the final size.
  tooltipWindow_.adjustSize();
  // Below and right of the pointer as tool tips go; above it or further
  // left where that would leave the screen, so the tooltip is always whole.
  const QPoint pointer = QCursor::pos();
  const QScreen* screen = QGuiApplication::screenAt(pointer);
  const QRect bounds = (screen ? screen : this->screen())->geometry();
  const QSize size = tooltipWindow_.size();
  QPoint at = pointer + kTooltipOffset;
  // QRect's bottom() is the last row inside, hence the + 1. On a screen with rows 0 to 1079, a
  // pointer at 1060 and a tooltip 20 high give 1078 + 20 = 1098, past 1080, so it opens at 1060 -
  // 2 - 20 = 1038.
  if (at.y() + size.height() > bounds.bottom() + 1) at.setY(pointer.y() - kTooltipGap - size.height());
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires; a tooltip wider than the screen starts at its left edge.
  at.setX(std::clamp(at.x(), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - size.height())));
  tooltipWindow_.move(at);
  tooltipWindow_.show();
  shown_.start();
  qApp->installEventFilter(this);
}

void LinkLabel::HideTooltip() {
  // Stopping an idle timer, removing an absent filter and hiding a hidden window do nothing, so
  // this may run whether or not the tooltip is open.
  shown_.stop();
  qApp->removeEventFilter(this);
  tooltipWindow_.hide();
}

bool LinkLabel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: HideTooltip(); break;
    default: break;
  }
  return ClickableLabel::eventFilter(watched, event);
}

}  // namespace velmora::ui
