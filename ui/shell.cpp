#include "shell.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "extended.h"
#include "number_text.h"

namespace {

const QString kTitle = QStringLiteral("Velmora");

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

class UserMessageBox : public QDialog {
 public:
  UserMessageBox(QWidget* owner, const QString& text)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(kTitle);
    const QRect screen = (owner ? owner->screen() : QGuiApplication::primaryScreen())->geometry();
    auto* label = new QLabel(text, this);
    label->setObjectName("message");
    label->setFont(WithInterfaceFallback(QApplication::font("QMessageBox")));
    label->setWordWrap(true);
    label->setMaximumWidth(screen.width() / 2);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(16);
    layout->addWidget(label);
    layout->addLayout(buttons);
    adjustSize();
    move(screen.center() - rect().center());
  }
};

}  // namespace

void ShowErrorBox(QWidget* owner, const QString& text) {
  RunModal(owner, [&] {
    QMessageBox box(QMessageBox::Critical, kTitle, text, QMessageBox::Ok, owner);
    box.exec();
  });
}

void ShowUserMessage(QWidget* owner, const QString& text) {
  RunModal(owner, [&] {
    UserMessageBox box(owner, text);
    box.exec();  // Escape and the close button reject, Enter and OK accept
  });
}

namespace {
class LocaleWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::LocaleChange) ReadDecimalSeparator();
    return false;
  }
};
}  // namespace

void InitialiseShell() {
  QApplication::setApplicationName("velmora");
  QApplication::setApplicationDisplayName(kTitle);
  // The program icon, for the task bar and the task switcher.
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addFile(QString(":/icons/velmora-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  // Metric-compatible substitutes for the window's fonts.
  QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
  QFont::insertSubstitution("Times New Roman", "Liberation Serif");
  QFontDatabase::addApplicationFont(":/fonts/velmora-cjk.ttf");
  velmora::fpu::Initialise(velmora::fpu::kArithmeticMode);
  ReadDecimalSeparator();
  qApp->installEventFilter(new LocaleWatcher(qApp));
}

QFont WithInterfaceFallback(QFont font) {
  QStringList families = font.families();
  if (families.isEmpty()) families << font.family();
  families << QStringLiteral("Velmora CJK");
  font.setFamilies(families);
  return font;
}

void ReadDecimalSeparator() {
  // The numeric locale as QLocale::system() finds it at start-up (LC_ALL,
  // then LC_NUMERIC, then LANG), read afresh: QLocale::system() itself keeps
  // what it found first.
  QByteArray name = qgetenv("LC_ALL");
  if (name.isEmpty()) name = qgetenv("LC_NUMERIC");
  if (name.isEmpty()) name = qgetenv("LANG");
  const QLocale locale = name.isEmpty() ? QLocale::c() : QLocale(QString::fromLocal8Bit(name));
  velmora::SetDecimalSeparator(
      velmora::DecimalSeparator::FromSetting(locale.decimalPoint().toStdString()));
}
