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
#include "plain_edit.h"
#include "fonts.h"
#include "shell.h"

namespace {

using velmora::FieldId;

constexpr int kClientWidth = 491;
constexpr int kClientHeight = 220;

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
    if (std::find(written_.begin(), written_.end(), field) == written_.end()) written_.push_back(field);
  }
  // Screen readers hear each field the run wrote, by its name, with its
  // value: the keyboard stays in the field it was in.
  void AnnounceWritten() const {
    QStringList news;
    for (FieldId field : written_) news << Edit(field)->accessibleName() + ' ' + Edit(field)->text();
    if (!news.isEmpty()) Announce(&form_, news.join(QStringLiteral("，")));
  }
  void ShowMessage(const std::string& text) override {
    ShowUserMessage(&form_, QString::fromStdString(text));
  }

 private:
  PlainEdit* Edit(FieldId field) const {
    switch (field) {
      case FieldId::DbmInput: return form_.Edt_M_MtoW;
      case FieldId::WattResult: return form_.Edt_W_MtoW;
      case FieldId::WattInput: return form_.Edt_W_WtoM;
      case FieldId::DbmResult: return form_.Edt_M_WtoM;
    }
    return form_.Edt_M_MtoW;
  }
  Tfrm_Velmora& form_;
  std::array<std::optional<std::string>, 4> known_;  // by FieldId
  std::vector<FieldId> written_;
};

// The logo at scale 1 and at each ratio the build renders it at.
QMap<qreal, QImage> LogoPictures() {
  QMap<qreal, QImage> pictures;
  for (const EmbeddedImage& logo : LogoImages()) pictures.insert(logo.madeFor, logo.Image());
  return pictures;
}

}  // namespace

Tfrm_Velmora::Tfrm_Velmora(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  GiveAccessibleRole(this, QAccessible::Window);
  setObjectName("frm_Velmora");
  setWindowTitle(QStringLiteral("Velmora"));
  setFixedSize(kClientWidth, kClientHeight);
  // The ground is the colour of a window's client area, the palette's ground
  // for text, as in the fields.
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFont(InterfaceFont(Face::SansSerifWithCjk, 11));
  OnLocaleChange(this, [this] { UseDecimalSeparator(velmora::RegionalDecimalSeparator()); });

  auto place = [](auto* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
  };
  auto speedButton = [&](const char* name, int l, int t, int w, int h, Glyph glyph) {
    auto* b = place(new SpeedButton(this), name, l, t, w, h);
    b->setGlyph(glyph);
    return b;
  };
  auto label = [&](const char* name, int l, int t, int w, int h, const QString& text, int pixels) {
    auto* lbl = place(new QLabel(text, this), name, l, t, w, h);
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label with a size of its own is a unit ("Dbm:"): Latin letters only.
    if (pixels) lbl->setFont(InterfaceFont(Face::SansSerif, pixels));
    return lbl;
  };
  auto edit = [&](const char* name, int l, int t, int w) {
    auto* e = place(new PlainEdit(this), name, l, t, w, 19);
    e->setMaxLength(std::numeric_limits<int>::max());
    e->installEventFilter(this);
    return e;
  };

  SpeedButton1 = speedButton("SpeedButton1", 248, 63, 25, 19, Glyph::ArrowRight);
  SpeedButton2 = speedButton("SpeedButton2", 248, 103, 25, 19, Glyph::ArrowRight);
  Label1 = label("Label1", 32, 64, 32, 16, "Dbm:", 13);
  Label2 = label("Label2", 32, 104, 30, 16, "Dbw:", 13);
  Label3 = label("Label3", 288, 104, 32, 16, "Dbm:", 13);
  Label4 = label("Label4", 288, 64, 30, 16, "Dbw:", 13);
  SpeedButton3 = speedButton("SpeedButton3", 128, 144, 113, 25, Glyph::Check);
  SpeedButton3->setText(QStringLiteral("转换"));
  SpeedButton4 = speedButton("SpeedButton4", 264, 144, 113, 25, Glyph::CurvingBack);
  SpeedButton4->setText(QStringLiteral("清除"));
  lablogin = place(new LinkLabel(SiteAddress(), this), "lablogin", 368, 195, 103, 19);
  // The logo at its natural size; it carries the address as a hint that is
  // never shown.
  Image1 = place(new LogoPicture(LogoPictures(), this), "Image1", 8, 8, 131, 45);
  Image1->setProperty("hint", SiteAddress());
  Label5 = label("Label5", 80, 199, 280, 13,
                 QStringLiteral("Velmora RF tools: power converters and meters"), 0);
  Label6 = label("Label6", 144, 31, 337, 13, QStringLiteral("Velmora 射频工具：功率换算器与功率计"), 0);
  // A line edit lays its empty text out once in the application's font
  // before it takes its own. While the fields are made, their font is the
  // application's, so that start-up sets up no font the window never shows.
  // The application-wide font alone: the desktop's fonts for boxes, menus
  // and hints stay (QApplication::setFont would drop them).
  const QFont applicationFont = QGuiApplication::font();
  QGuiApplication::setFont(font());
  Edt_M_MtoW = edit("Edt_M_MtoW", 67, 63, 153);
  Edt_W_MtoW = edit("Edt_W_MtoW", 323, 63, 145);
  Edt_W_WtoM = edit("Edt_W_WtoM", 67, 103, 153);
  Edt_M_WtoM = edit("Edt_M_WtoM", 323, 103, 145);
  QGuiApplication::setFont(applicationFont);  // see changeEvent
  setTabOrder(Edt_M_MtoW, Edt_W_MtoW);
  setTabOrder(Edt_W_MtoW, Edt_W_WtoM);
  setTabOrder(Edt_W_WtoM, Edt_M_WtoM);

  for (SpeedButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) {
    connect(b, &QAbstractButton::clicked, this, [this, b] { SpeedButton3Click(b); });
  }
  connect(SpeedButton4, &QAbstractButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
  for (ClickableLabel* l : {static_cast<ClickableLabel*>(lablogin), static_cast<ClickableLabel*>(Image1)}) {
    connect(l, &ClickableLabel::clicked, this, [this, l] { labloginClick(l); });
  }

  // The keyboard's way to the conversion command, also while typing.
  SpeedButton3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  auto* keypadEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
  connect(keypadEnter, &QShortcut::activated, SpeedButton3, &QAbstractButton::animateClick);

  DescribeForScreenReaders();
  Edt_M_MtoW->setFocus(Qt::OtherFocusReason);
  KeepCentred(this, QGuiApplication::primaryScreen()->geometry());
}

void Tfrm_Velmora::DescribeForScreenReaders() {
  // Each field is labelled by the label beside it; its name and description
  // say, in the interface's language, which quantity it holds.
  const struct {
    QLabel* label;
    QLineEdit* edit;
    QString name, description;
  } fields[] = {
      {Label1, Edt_M_MtoW, "Dbm 输入", "要换算为瓦特的 Dbm 数值"},
      {Label4, Edt_W_MtoW, "Dbw 结果", "由 Dbm 换算得到的功率，单位为瓦特"},
      {Label2, Edt_W_WtoM, "Dbw 输入", "要换算为 Dbm 的功率，单位为瓦特"},
      {Label3, Edt_M_WtoM, "Dbm 结果", "由瓦特换算得到的 Dbm 数值"},
  };
  for (const auto& f : fields) {
    f.label->setBuddy(f.edit);
    f.edit->setAccessibleName(f.name);
    f.edit->setAccessibleDescription(f.description);
  }
  const QString converts = QStringLiteral("换算两行的输入数值（Ctrl+Return）");
  const struct {
    SpeedButton* button;
    QString name, description;
  } buttons[] = {
      {SpeedButton1, "转换（上行箭头）", converts},
      {SpeedButton2, "转换（下行箭头）", converts},
      {SpeedButton3, "转换", converts},
      {SpeedButton4, "清除", "清空全部四个数值框"},
  };
  for (const auto& b : buttons) {
    b.button->setAccessibleName(b.name);
    b.button->setAccessibleDescription(b.description);
  }
  const QString opens = QStringLiteral("在浏览器中打开 ") + SiteAddress();
  lablogin->setAccessibleName(SiteAddress());
  lablogin->setAccessibleDescription(opens);
  Image1->setAccessibleName(QStringLiteral("Velmora 标志"));
  Image1->setAccessibleDescription(opens);
}

void Tfrm_Velmora::SpeedButton3Click(QObject*) {
  WindowFields fields(*this);
  RunGuardedHandler(this, [&] { velmora::RunConversion(fields, separator_); });
  fields.AnnounceWritten();
}

void Tfrm_Velmora::SpeedButton4Click(QObject*) {
  for (QLineEdit* e : {Edt_M_MtoW, Edt_W_MtoW, Edt_W_WtoM, Edt_M_WtoM}) e->setText(QString());
}

QString Tfrm_Velmora::SiteAddress() { return QStringLiteral(VELMORA_SITE_ADDRESS); }

void Tfrm_Velmora::labloginClick(QObject*) {
  // Only the fixed address is handed over; what the desktop makes of it, and
  // whether it succeeds, is its own business.
  QDesktopServices::openUrl(QUrl::fromUserInput(SiteAddress()));
}

bool Tfrm_Velmora::Edt_M_MtoWKeyPress(QObject* sender, QEvent* event) {
  auto* edit = qobject_cast<PlainEdit*>(sender);
  const char32_t separator = QString::fromUtf8(separator_.Text()).toUcs4().value(0, U'.');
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
  return !IsAcceptedCharacter(*c, separator);
}

bool Tfrm_Velmora::eventFilter(QObject* watched, QEvent* event) {
  const bool isEdit = watched == Edt_M_MtoW || watched == Edt_W_MtoW || watched == Edt_W_WtoM ||
                      watched == Edt_M_WtoM;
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
