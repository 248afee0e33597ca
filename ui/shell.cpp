#include "shell.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QStyle>
#include <cmath>
#include <QScreen>
#include <QVBoxLayout>

#include "accessibility.h"
#include "box_text.h"
#include "embedded_images.h"
#include "fonts.h"
#include "fpu.h"

namespace velmora::ui {

namespace {

const QString kTitle = QStringLiteral("Velmora");
const QString kDesktopEntryId = QStringLiteral(VELMORA_DESKTOP_ENTRY_ID);

// Room for the window manager's caption: its title font may be up to half as
// large again as the application's bold font, and its frame holds an icon
// and three buttons of up to 24 pixels with some padding.
constexpr double kTitleFontAllowance = 1.5;
constexpr int kFrameButtonsRoom = 4 * 24 + 2 * 12;
// Between the icon of the error box and its message.
constexpr int kIconGap = 12;
// What the box shows of `text`: the shared rule, in Qt's UTF-16.
QString ShownMessage(const QString& text) {
  const std::u16string shown =
      velmora::form::ShownMessage(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
  return QString::fromStdU16String(shown);
}

// Runs a modal box; afterwards the owner's window and its focused field are
// active again, with nothing selected in the field. (Without a window manager
// nothing does this on its own.)
template <typename Box>
void RunModal(QWidget* owner, Box&& runBox) {
  QPointer<QWidget> window = owner ? owner->window() : QApplication::activeWindow();
  QPointer<QWidget> focus = window ? window->focusWidget() : QApplication::focusWidget();
  runBox();
  if (window) window->activateWindow();
  if (focus) {
    focus->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(focus.data())) edit->deselect();
  }
}

// A line break is allowed after any character of a word too wide for
// `width`: zero-width spaces, which draw nothing, between its characters.
QString BreakableAnywhere(const QString& text, const QFontMetrics& metrics, int width) {
  static const QRegularExpression kWord(QStringLiteral("\\S+"));
  QString out;
  qsizetype copied = 0;
  for (auto it = kWord.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch word = it.next();
    if (metrics.horizontalAdvance(word.captured()) <= width) continue;
    out += QStringView(text).mid(copied, word.capturedStart() - copied);
    const QList<uint> characters = word.captured().toUcs4();
    for (uint c : characters) {
      out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
      out += QChar(0x200B);
    }
    copied = word.capturedEnd();
  }
  return out + text.mid(copied);
}

// The user message box and the error box: the application title, an
// optional icon, the message word-wrapped to at most half the screen's width
// (and at any character where a word alone is wider), scrolled beyond half
// its height, and one centred "OK" that is the default and cancel button.
class MessageBox : public QDialog {
 public:
  MessageBox(QWidget* owner, const QString& text, QStyle::StandardPixmap icon)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
        message_(text) {
    setWindowTitle(kTitle);
    const QRect screen = ScreenOf(owner);
    auto* row = new QHBoxLayout;
    row->setSpacing(kIconGap);
    if (icon != QStyle::SP_CustomBase) row->addWidget(IconLabel(icon), 0, Qt::AlignTop);
    row->addWidget(MessageWidget(screen));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton());
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(16);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // Wide enough that the window manager can show the whole caption
    // beside its buttons.
    const QMargins margins = layout->contentsMargins();
    layout->addStrut(CaptionRoom(*this) - margins.left() - margins.right());
    adjustSize();
    KeepCentred(this, screen);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Ctrl+C copies the whole message, as in the desktop's message boxes.
    if (event->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(message_);
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  // The message as a label, word-wrapped to at most half the screen's width,
  // in a scrolled area where it is taller than half its height.
  QWidget* MessageWidget(const QRect& screen) {
    const int maxWidth = screen.width() / 2, maxHeight = screen.height() / 2;
    auto* label = new QLabel(this);
    label->setObjectName("message");
    label->setFont(WithInterfaceFallback(QApplication::font("QMessageBox")));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    const QString shown = ShownMessage(message_);
    label->setText(BreakableAnywhere(shown, label->fontMetrics(), maxWidth));
    // A screen reader reads the message as it was given: as the name, or,
    // when the box shows it shortened, as the description.
    label->setAccessibleName(shown);
    if (shown != message_) label->setAccessibleDescription(message_);
    label->setMaximumWidth(maxWidth);
    label->setProperty("message", message_);
    const int width = std::min(label->sizeHint().width(), maxWidth);
    const int height = label->heightForWidth(width);
    // Screen readers announce an alert with the labels in it, but read no
    // label inside a scrolled area; they add its description after the
    // labels. A message that fits is a label of the box itself; the whole
    // message is the box's description only where that label does not
    // hold it all (read twice otherwise).
    GiveAccessibleRole(this, QAccessible::AlertMessage);
    if (shown != message_ || height > maxHeight) setAccessibleDescription(message_);
    if (height <= maxHeight) {
      label->setFixedSize(width, height);
      return label;
    }
    auto* area = new QScrollArea(this);
    area->setObjectName("messageArea");
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(label);
    area->viewport()->setBackgroundRole(QPalette::Window);
    area->setFixedSize(width + area->verticalScrollBar()->sizeHint().width(), maxHeight);
    return area;
  }

  QLabel* IconLabel(QStyle::StandardPixmap icon) {
    auto* label = new QLabel(this);
    label->setObjectName("icon");
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    label->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
    label->setAlignment(Qt::AlignTop);
    return label;
  }

  // The default and cancel button, which the keyboard starts on (screen
  // readers name it, not the scrolled message).
  QPushButton* OkButton() {
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setFocus(Qt::OtherFocusReason);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    return ok;
  }

  QString message_;
};

}  // namespace

int CaptionRoom(const QWidget& window) {
  QFont title = QApplication::font();
  title.setBold(true);
  const int caption = QFontMetrics(title).horizontalAdvance(window.windowTitle());
  return int(std::ceil(caption * kTitleFontAllowance)) + kFrameButtonsRoom;
}

void KeepCentred(QWidget* window, const QRect& screen) {
  // The frame's size is known only once the window manager has framed the
  // window, after it is first shown; until then Qt counts no frame. The
  // window is centred again each time the frame it is known by changes (a
  // move by the user leaves the frame alone and so is left alone).
  class Centring : public QObject {
   public:
    Centring(QWidget* window, const QRect& screen) : QObject(window), window_(window), screen_(screen) {
      window->installEventFilter(this);
      Centre();
    }

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
          if (Margins() != used_) Centre();
          break;
        default: break;
      }
      return false;
    }

   private:
    QMargins Margins() const {
      const QRect frame = window_->frameGeometry(), client = window_->geometry();
      return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
              frame.bottom() - client.bottom()};
    }
    void Centre() {
      used_ = Margins();
      const QSize frame = window_->size().grownBy(used_);
      window_->move(screen_.left() + std::max(0, (screen_.width() - frame.width()) / 2),
                    screen_.top() + std::max(0, (screen_.height() - frame.height()) / 2));
    }
    QWidget* window_;
    QRect screen_;
    QMargins used_{-1, -1, -1, -1};
  };
  new Centring(window, screen);
}

QRect ScreenOf(const QWidget* owner) {
  const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  return screen->geometry();
}

void ShowErrorBox(QWidget* owner, const QString& text) {
  RunModal(owner, [&] {
    MessageBox box(owner, text, QStyle::SP_MessageBoxCritical);
    box.exec();
  });
}

void ShowUserMessage(QWidget* owner, const QString& text) {
  RunModal(owner, [&] {
    MessageBox box(owner, text, QStyle::SP_CustomBase);
    box.exec();  // Escape and the close button reject, Enter and OK accept
  });
}

namespace {
class LocaleWatcher : public QObject {
 public:
  LocaleWatcher(QObject* owner, std::function<void()> changed) : QObject(owner), changed_(std::move(changed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::LocaleChange) changed_();
    return false;
  }

 private:
  std::function<void()> changed_;
};
}  // namespace

void OnLocaleChange(QObject* owner, std::function<void()> changed) {
  qApp->installEventFilter(new LocaleWatcher(owner, std::move(changed)));
}

void InitialiseShell() {
  // The desktop entry's ID names the program to the desktop: the Wayland
  // app_id and the class of the X11 WM_CLASS, by which task bars find the
  // entry's icon and name.
  QApplication::setApplicationName(kDesktopEntryId);
  QGuiApplication::setDesktopFileName(kDesktopEntryId);
  QApplication::setApplicationDisplayName(kTitle);
  // The program icon, for the task bar and the task switcher.
  QIcon icon;
  for (const EmbeddedImage& picture : IconImages()) icon.addPixmap(QPixmap::fromImage(ImageOf(picture)));
  QApplication::setWindowIcon(icon);
  InstallAccessibleRoles();
  QFontDatabase::addApplicationFont(":/fonts/velmora-cjk.ttf");
  velmora::fpu::Initialise(velmora::fpu::kArithmeticMode);
}

}  // namespace velmora::ui
