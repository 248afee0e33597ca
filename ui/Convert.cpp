#include "Convert.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "accessibility.h"
#include "conversion_command.h"
#include "embedded_images.h"
#include "key_filter.h"
#include "number_text.h"
#include "long_line_edit.h"
#include "fonts.h"
#include "form.h"
#include "shell.h"

namespace velmora::ui {

namespace {

using velmora::FieldId;
namespace form = velmora::form;

// The form gives the conversion command its four fields and the message box.
class WindowFields : public velmora::ConversionView {
 public:
  explicit WindowFields(Tfrm_Velmora& form) : form_(form) {}
  // Each field is converted to UTF-8 once per run: a run reads the dBm
  // input several times, and a field may hold megabytes.
  std::string FieldText(FieldId field) override {
    std::optional<std::string>& known = known_[size_t(field)];
    if (!known) known = Edit(field)->text().toStdString();
    return *known;
  }
  void SetFieldText(FieldId field, const std::string& text) override {
    Edit(field)->setText(QString::fromStdString(text));
    known_[size_t(field)] = text;
  }
  void ShowMessage(const std::string& text) override { ShowUserMessage(&form_, QString::fromStdString(text)); }

 private:
  LongLineEdit* Edit(FieldId field) const {
    return form_.findChild<LongLineEdit*>(form::EditFor(field).name, Qt::FindDirectChildrenOnly);
  }
  Tfrm_Velmora& form_;
  std::array<std::optional<std::string>, 4> known_;  // by FieldId
};

}  // namespace

Tfrm_Velmora::Tfrm_Velmora(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  GiveAccessibleRole(this, QAccessible::Window);
  setObjectName("frm_Velmora");
  setWindowTitle(QString::fromUtf8(form::kTitle));
  setFixedSize(form::kClientWidth, form::kClientHeight);
  // The background is the colour of a window's client area, the palette's background
  // for text, as in the fields.
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFont(InterfaceFont(form::kWindowFont));
  OnLocaleChange(this, [this] { UseDecimalSeparator(velmora::RegionalDecimalSeparator()); });

  // A line edit lays its empty text out once in the application's font
  // before it takes its own. While the fields are made, their font is the
  // application's, so that start-up sets up no font the window never shows.
  // The application-wide font alone: the desktop's fonts for boxes, menus
  // and hints stay (QApplication::setFont would drop them).
  const QFont applicationFont = QGuiApplication::font();
  std::vector<LongLineEdit*> tabOrder(4);
  for (const form::Control& control : form::Controls()) {
    if (control.kind == form::Kind::Edit && QGuiApplication::font() != font()) QGuiApplication::setFont(font());
    QWidget* made = Make(control);
    made->setObjectName(control.name);
    made->setGeometry(control.rect.left, control.rect.top, control.rect.width, control.rect.height);
    if (control.tabOrder >= 0) tabOrder.at(size_t(control.tabOrder)) = static_cast<LongLineEdit*>(made);
  }
  QGuiApplication::setFont(applicationFont);  // see changeEvent
  for (size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  // Each field is labelled by the label beside it.
  for (const form::Control& control : form::Controls()) {
    if (*control.labels) findChild<QLabel*>(control.name)->setBuddy(findChild<QWidget*>(control.labels));
  }
  // The form's members, by their names.
  auto bind = [this](auto*& member, const char* name) {
    member = findChild<std::remove_reference_t<decltype(member)>>(name, Qt::FindDirectChildrenOnly);
  };
#define VELMORA_BIND(member) bind(member, #member)
  VELMORA_BIND(SpeedButton1);
  VELMORA_BIND(SpeedButton2);
  VELMORA_BIND(Label1);
  VELMORA_BIND(Label2);
  VELMORA_BIND(Label3);
  VELMORA_BIND(Label4);
  VELMORA_BIND(SpeedButton3);
  VELMORA_BIND(SpeedButton4);
  VELMORA_BIND(lablogin);
  VELMORA_BIND(Image1);
  VELMORA_BIND(Label5);
  VELMORA_BIND(Label6);
  VELMORA_BIND(Edt_M_MtoW);
  VELMORA_BIND(Edt_W_MtoW);
  VELMORA_BIND(Edt_W_WtoM);
  VELMORA_BIND(Edt_M_WtoM);
#undef VELMORA_BIND

  // Each control runs the command the description gives it.
  for (const form::Control& control : form::Controls()) {
    QObject* sender = findChild<QWidget*>(control.name, Qt::FindDirectChildrenOnly);
    auto run = [this, sender, command = control.command] {
      switch (command) {
        case form::Command::Convert: SpeedButton3Click(sender); break;
        case form::Command::Clear: SpeedButton4Click(sender); break;
        case form::Command::OpenSite: labloginClick(sender); break;
        case form::Command::None: break;
      }
    };
    if (control.command == form::Command::None) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(sender)) {
      connect(button, &QAbstractButton::clicked, this, run);
    } else if (auto* label = qobject_cast<ClickableLabel*>(sender)) {
      connect(label, &ClickableLabel::clicked, this, run);
    }
  }

  // The keyboard's way to the conversion command, also while typing.
  SpeedButton3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  auto* keypadEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
  connect(keypadEnter, &QShortcut::activated, SpeedButton3, &QAbstractButton::animateClick);

  findChild<QWidget*>(form::EditsInTabOrder().front()->name)->setFocus(Qt::OtherFocusReason);
  KeepCentred(this, QGuiApplication::primaryScreen()->geometry());
}

QWidget* Tfrm_Velmora::Make(const form::Control& control) {
  const QString caption = QString::fromStdString(form::CaptionOf(control));
  QWidget* made = nullptr;
  switch (control.kind) {
    case form::Kind::SpeedButton: {
      auto* button = new SpeedButton(this);
      button->SetGlyph(*control.glyph);
      button->setText(caption);
      made = button;
      break;
    }
    case form::Kind::Label: {
      auto* label = new QLabel(caption, this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      if (control.font) label->setFont(InterfaceFont(*control.font));
      made = label;
      break;
    }
    case form::Kind::Link: made = new LinkLabel(caption, QString::fromStdString(form::LinkTooltip()), this); break;
    case form::Kind::Picture:
      // The logo at its natural size; it carries the site's address, never
      // shown as a tooltip.
      made = new LogoPicture(LogoImages(), this);
      made->setProperty("siteAddress", SiteAddress());
      break;
    case form::Kind::Edit: {
      auto* edit = new LongLineEdit(this);
      edit->setMaxLength(std::numeric_limits<int>::max());
      edit->installEventFilter(this);
      made = edit;
      break;
    }
  }
  // For screen readers, in the interface's language.
  if (const std::string name = form::AccessibleName(control); !name.empty()) {
    made->setAccessibleName(QString::fromStdString(name));
  }
  if (const std::string description = form::AccessibleDescription(control); !description.empty()) {
    made->setAccessibleDescription(QString::fromStdString(description));
  }
  return made;
}

void Tfrm_Velmora::SpeedButton3Click(QObject*) {
  WindowFields fields(*this);
  const form::ConversionRun run = form::RunConversionCommand(fields, separator_);
  if (run.errorBox) ShowErrorBox(this, QString::fromStdString(*run.errorBox));
  // The keyboard stays in its field; screen readers hear what the run wrote.
  if (!run.notification.empty()) Announce(this, QString::fromStdString(run.notification));
}

void Tfrm_Velmora::SpeedButton4Click(QObject*) {
  for (const form::Control* edit : form::EditsInTabOrder()) findChild<QLineEdit*>(edit->name)->setText(QString());
}

QString Tfrm_Velmora::SiteAddress() { return QString::fromStdString(form::SiteAddress()); }

void Tfrm_Velmora::labloginClick(QObject*) {
  // Only the fixed address is handed over; what the desktop makes of it, and
  // whether it succeeds, is its own business.
  QDesktopServices::openUrl(QUrl::fromUserInput(SiteAddress()));
}

bool Tfrm_Velmora::Edt_M_MtoWKeyPress(QObject* sender, QEvent* event) {
  auto* edit = qobject_cast<LongLineEdit*>(sender);
  const char32_t separator = form::SeparatorCharacter(separator_);
  if (event->type() == QEvent::InputMethod) {
    // Input-method commits pass character by character too.
    auto* im = static_cast<QInputMethodEvent*>(event);
    const QString accepted = AcceptedCharacters(im->commitString(), separator);
    if (accepted == im->commitString()) return false;
    QInputMethodEvent filtered(im->preeditString(), im->attributes());
    filtered.setCommitString(accepted, im->replacementStart(), im->replacementLength());
    QCoreApplication::sendEvent(edit, &filtered);
    return true;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const std::optional<char32_t> c = KeyCharacter(*key);
  if (!c) return false;  // no character: Delete, arrows, Shift+Insert, ...
  if (key->text().size() > 1 && !key->modifiers().testFlag(Qt::ControlModifier)) {
    // A key that produces several characters (a compose sequence, say).
    const QString accepted = AcceptedCharacters(key->text(), separator);
    if (accepted == key->text()) return false;
    if (!accepted.isEmpty()) edit->ReplaceSelection(accepted);
    return true;
  }
  return !form::IsAcceptedCharacter(*c, separator);
}

bool Tfrm_Velmora::eventFilter(QObject* watched, QEvent* event) {
  const bool isEdit = qobject_cast<LongLineEdit*>(watched) && watched->parent() == this;
  if (isEdit && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
    return Edt_M_MtoWKeyPress(watched, event);
  }
  return QWidget::eventFilter(watched, event);
}

void Tfrm_Velmora::changeEvent(QEvent* event) {
  // An application font once set no longer follows the desktop's (the
  // fields set and restored it at start-up): a new desktop theme brings its
  // font for the boxes and menus to come, as it would otherwise.
  if (event->type() == QEvent::ThemeChange) {
    QGuiApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  }
  QWidget::changeEvent(event);
}

}  // namespace velmora::ui
