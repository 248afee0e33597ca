#include "Convert.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "conversion_command.h"
#include "key_filter.h"
#include "shell.h"

namespace {

using velmora::FieldId;

constexpr int kClientWidth = 491;
constexpr int kClientHeight = 220;

// The form gives the conversion command its four fields and the message box.
class WindowFields : public velmora::ConversionView {
 public:
  explicit WindowFields(Tfrm_Velmora& form) : form_(form) {}
  std::string FieldText(FieldId field) override { return Edit(field)->text().toStdString(); }
  void SetFieldText(FieldId field, const std::string& text) override {
    Edit(field)->setText(QString::fromStdString(text));
  }
  void ShowMessage(const std::string& text) override {
    ShowUserMessage(&form_, QString::fromStdString(text));
  }

 private:
  QLineEdit* Edit(FieldId field) const {
    switch (field) {
      case FieldId::Edt_M_MtoW: return form_.Edt_M_MtoW;
      case FieldId::Edt_W_MtoW: return form_.Edt_W_MtoW;
      case FieldId::Edt_W_WtoM: return form_.Edt_W_WtoM;
      case FieldId::Edt_M_WtoM: return form_.Edt_M_WtoM;
    }
    return form_.Edt_M_MtoW;
  }
  Tfrm_Velmora& form_;
};

// A single-line edit on a white ground with a plain 1-pixel line border.
class PlainEdit : public QLineEdit {
 public:
  explicit PlainEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setTextMargins(2, 1, 2, 1);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

QFont PixelFont(const QString& family, int pixelSize) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  return WithInterfaceFallback(font);
}

}  // namespace

Tfrm_Velmora::Tfrm_Velmora(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("frm_Velmora");
  setWindowTitle(QStringLiteral("Velmora"));
  setFixedSize(kClientWidth, kClientHeight);
  // The background is the colour of a window's client area, as in a text field.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  setPalette(pal);
  setAutoFillBackground(true);
  setFont(PixelFont("MS Sans Serif", 11));

  auto place = [this](auto* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
  };
  auto speedButton = [&](const char* name, int l, int t, int w, int h, const char* glyph,
                         const char* accessibleName) {
    auto* b = place(new SpeedButton(this), name, l, t, w, h);
    b->setGlyph(QString(":/glyphs/%1.xpm").arg(glyph), QString(":/glyphs/%1@2x.xpm").arg(glyph));
    b->setAccessibleName(accessibleName);
    return b;
  };
  auto label = [&](const char* name, int l, int t, int w, int h, const QString& text, int pixels) {
    auto* lbl = place(new QLabel(text, this), name, l, t, w, h);
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (pixels) lbl->setFont(PixelFont("MS Sans Serif", pixels));
    return lbl;
  };
  auto edit = [&](const char* name, int l, int t, int w, const char* accessibleName) {
    auto* e = place(new PlainEdit(this), name, l, t, w, 19);
    e->setAccessibleName(accessibleName);
    e->setMaxLength(std::numeric_limits<int>::max());
    e->installEventFilter(this);
    return e;
  };

  SpeedButton1 = speedButton("SpeedButton1", 248, 63, 25, 19, "arrow_right", "convert (upper arrow)");
  SpeedButton2 = speedButton("SpeedButton2", 248, 103, 25, 19, "arrow_right", "convert (lower arrow)");
  Label1 = label("Label1", 32, 64, 32, 16, "Dbm:", 13);
  Label2 = label("Label2", 32, 104, 30, 16, "Dbw:", 13);
  Label3 = label("Label3", 288, 104, 32, 16, "Dbm:", 13);
  Label4 = label("Label4", 288, 64, 30, 16, "Dbw:", 13);
  SpeedButton3 = speedButton("SpeedButton3", 128, 144, 113, 25, "check", "convert");
  SpeedButton3->setText(QStringLiteral("转换"));
  SpeedButton4 = speedButton("SpeedButton4", 264, 144, 113, 25, "clear", "clear");
  SpeedButton4->setText(QStringLiteral("清除"));
  lablogin = place(new LinkLabel(SiteAddress(), this), "lablogin", 368, 195, 103, 19);
  lablogin->setAccessibleName("maker's site");
  // The logo at its natural size; it carries the address as a hint that is
  // never shown.
  Image1 = place(new ClickableLabel(this), "Image1", 8, 8, 131, 45);
  Image1->setPixmap(QPixmap(":/logo.jpg"));
  Image1->setProperty("hint", SiteAddress());
  Image1->setAccessibleName("maker's logo");
  Label5 = label("Label5", 80, 199, 280, 13,
                 QStringLiteral("Velmora RF tools: power converters and meters"), 0);
  Label6 = label("Label6", 144, 31, 337, 13, QStringLiteral("Velmora 射频工具：功率换算器与功率计"), 0);
  Edt_M_MtoW = edit("Edt_M_MtoW", 67, 63, 153, "dBm input");
  Edt_W_MtoW = edit("Edt_W_MtoW", 323, 63, 145, "watt result");
  Edt_W_WtoM = edit("Edt_W_WtoM", 67, 103, 153, "watt input");
  Edt_M_WtoM = edit("Edt_M_WtoM", 323, 103, 145, "dBm result");
  setTabOrder(Edt_M_MtoW, Edt_W_MtoW);
  setTabOrder(Edt_W_MtoW, Edt_W_WtoM);
  setTabOrder(Edt_W_WtoM, Edt_M_WtoM);

  for (SpeedButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) {
    connect(b, &QAbstractButton::clicked, this, [this, b] { SpeedButton3Click(b); });
  }
  connect(SpeedButton4, &QAbstractButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
  for (ClickableLabel* l : {static_cast<ClickableLabel*>(lablogin), Image1}) {
    connect(l, &ClickableLabel::clicked, this, [this, l] { labloginClick(l); });
  }

  Edt_M_MtoW->setFocus(Qt::OtherFocusReason);
}

void Tfrm_Velmora::SpeedButton3Click(QObject*) {
  RunGuardedHandler(this, [this] {
    WindowFields fields(*this);
    velmora::SpeedButton3Click(fields);
  });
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
  auto* edit = qobject_cast<QLineEdit*>(sender);
  if (event->type() == QEvent::InputMethod) {
    // Input-method commits pass character by character too.
    auto* im = static_cast<QInputMethodEvent*>(event);
    const QString accepted = AcceptedCharacters(im->commitString());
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
    const QString accepted = AcceptedCharacters(key->text());
    if (accepted == key->text()) return false;
    if (!accepted.isEmpty()) edit->insert(accepted);
    return true;
  }
  return !IsAcceptedCharacter(*c);
}

bool Tfrm_Velmora::eventFilter(QObject* watched, QEvent* event) {
  const bool isEdit = watched == Edt_M_MtoW || watched == Edt_W_MtoW || watched == Edt_W_WtoM ||
                      watched == Edt_M_WtoM;
  if (isEdit && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
    return Edt_M_MtoWKeyPress(watched, event);
  }
  return QWidget::eventFilter(watched, event);
}

void Tfrm_Velmora::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (centred_) return;
  centred_ = true;
  // Centred on the whole primary screen, the frame included, never off its
  // top or left edge.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QSize frame = frameGeometry().size();
  move(screen.left() + std::max(0, (screen.width() - frame.width()) / 2),
       screen.top() + std::max(0, (screen.height() - frame.height()) / 2));
}
