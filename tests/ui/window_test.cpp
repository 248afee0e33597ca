// The converter window on the offscreen platform: geometry, fonts, the key
// filter, focus, the buttons through real clicks, the message and error
// boxes, and what screen readers are given. The long-text field alone is
// tried in long_text_test.cpp.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "Convert.h"
#include "edit_menu.h"
#include "number_text.h"
#include "readable_colour.h"
#include "shell.h"

namespace {

// What a modal box showed before the watcher closed it.
struct BoxSeen {
  QString title, text;  // text: the whole message, as a screen reader has it
  QString shown;        // what the box shows of it
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool okIsDefault = false;
  QRect geometry;
  int labelWidth = 0;
  int minimumWidth = 0, captionRoom = 0;
  QWidget* focusUnderBox = nullptr;
  // As screen readers have the box: its role, its description, the name of
  // what has the keyboard, and whether the message is in a scrolled area
  // (whose labels they do not read).
  QAccessible::Role role = QAccessible::NoRole;
  QString description, focusName;
  bool messageScrolls = false;
  // The message's label is tall enough for all of its lines.
  bool messageWhole = false;
};

// Polls for modal boxes, records each one and closes it with `closeKey`
// (or a click on its button), so that the test never blocks on a box.
class BoxWatcher : public QObject {
 public:
  explicit BoxWatcher(std::function<void(QWidget*)> close = nullptr) : close_(std::move(close)) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &BoxWatcher::Poll);
    timer_.start();
  }
  QList<BoxSeen> seen;

 private:
  void Poll() {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box->property("velmora-seen").toBool()) return;
    box->setProperty("velmora-seen", true);
    BoxSeen s;
    s.title = box->windowTitle();
    s.geometry = box->frameGeometry();
    for (auto* b : box->findChildren<QPushButton*>()) {
      s.buttons << b->text().remove('&');
      if (b->isDefault()) s.okIsDefault = true;
    }
    if (auto* label = box->findChild<QLabel*>("message")) {
      s.text = label->accessibleDescription().isEmpty() ? label->accessibleName()
                                                        : label->accessibleDescription();
      s.shown = label->text().remove(QChar(0x200B));
      s.labelWidth = label->width();
      s.messageWhole = label->height() >= label->heightForWidth(label->width());
    }
    s.icon = box->findChild<QLabel*>("icon") ? QMessageBox::Critical : QMessageBox::NoIcon;
    s.minimumWidth = box->minimumWidth();
    s.captionRoom = CaptionRoom(*box);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    s.role = accessible->role();
    s.description = accessible->text(QAccessible::Description);
    if (QWidget* focus = box->focusWidget()) {
      s.focusName = QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name);
    }
    s.messageScrolls = box->findChild<QScrollArea*>() != nullptr;
    seen << s;
    if (close_) {
      close_(box);
    } else if (auto* ok = box->findChild<QPushButton*>()) {
      QTest::mouseClick(ok, Qt::LeftButton);
    }
  }
  QTimer timer_;
  std::function<void(QWidget*)> close_;
};

// The form's decimal separator while it lives, "." again afterwards.
class SeparatorScope {
 public:
  SeparatorScope(Tfrm_Velmora& form, const QString& separator) : form_(form) {
    form.UseDecimalSeparator(velmora::DecimalSeparator::FromSetting(separator.toStdString()));
  }
  ~SeparatorScope() { form_.UseDecimalSeparator(velmora::DecimalSeparator::Dot()); }

 private:
  Tfrm_Velmora& form_;
};

struct Control {
  const char* name;
  int left, top, width, height;
};

// Positions and sizes of every control, in creation order.
const Control kControls[] = {
    {"SpeedButton1", 248, 63, 25, 19}, {"SpeedButton2", 248, 103, 25, 19},
    {"Label1", 32, 64, 32, 16},        {"Label2", 32, 104, 30, 16},
    {"Label3", 288, 104, 32, 16},      {"Label4", 288, 64, 30, 16},
    {"SpeedButton3", 128, 144, 113, 25}, {"SpeedButton4", 264, 144, 113, 25},
    {"lablogin", 368, 195, 103, 19},   {"Image1", 8, 8, 131, 45},
    {"Label5", 80, 199, 280, 13},      {"Label6", 144, 31, 337, 13},
    {"Edt_M_MtoW", 67, 63, 153, 19},   {"Edt_W_MtoW", 323, 63, 145, 19},
    {"Edt_W_WtoM", 67, 103, 153, 19},  {"Edt_M_WtoM", 323, 103, 145, 19},
};

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private:
  Tfrm_Velmora* form = nullptr;
  QTemporaryDir locales;
  QList<QLineEdit*> edits() const {
    return {form->Edt_M_MtoW, form->Edt_W_MtoW, form->Edt_W_WtoM, form->Edt_M_WtoM};
  }
  void setFields(const QString& dbm, const QString& watts) {
    form->SpeedButton4Click(form->SpeedButton4);
    form->Edt_M_MtoW->setText(dbm);
    form->Edt_W_WtoM->setText(watts);
  }
  void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

 private slots:
  void initTestCase() {
    // The window reads the separator through the C library, as
    // velmora-convert does: a decimal-comma locale is compiled into a private
    // folder (localedef may warn and still write it).
    QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
    QVERIFY2(QFile::exists(locales.filePath("de_DE.UTF-8/LC_NUMERIC")), "localedef could not compile de_DE");
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    InitialiseShell();
    form = new Tfrm_Velmora;
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
  }
  void cleanupTestCase() { delete form; }
  void init() {
    form->SpeedButton4Click(form->SpeedButton4);
    form->activateWindow();
    form->Edt_M_MtoW->setFocus();
  }

  void windowIsFixedAndCentred() {
    QCOMPARE(form->size(), QSize(491, 220));
    QCOMPARE(form->minimumSize(), QSize(491, 220));
    QCOMPARE(form->maximumSize(), QSize(491, 220));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->windowTitle(), QString("Velmora"));
    QCOMPARE(QApplication::applicationDisplayName(), QString("Velmora"));
    QCOMPARE(form->pos(), QPoint((1024 - 491) / 2, (768 - 220) / 2));
    // The ground of the window is the palette's ground for text, as in the fields.
    QCOMPARE(form->backgroundRole(), QPalette::Base);
    QVERIFY(form->autoFillBackground());
  }

  void showingTheWindowLoadsNoImageDecoder() {
    // The pictures are PNGs read with their format given: no image format
    // plugin is probed or loaded for them (each one costs start-up time and
    // memory, the SVG one a whole library more).
    (void)form->grab();
    QFile maps("/proc/self/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    const qsizetype at = mapped.indexOf("/imageformats/");
    QVERIFY2(at < 0, mapped.mid(std::max<qsizetype>(0, at - 40), 120).constData());
  }

  void iconIsTransparentAroundItsBadge_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16 px") << 16;
    QTest::newRow("32 px") << 32;
    QTest::newRow("48 px") << 48;
    QTest::newRow("64 px") << 64;
  }

  void iconIsTransparentAroundItsBadge() {
    // On a dark panel an opaque square would show as a white tile.
    QFETCH(int, size);
    const QImage icon = QApplication::windowIcon().pixmap(size, size).toImage();
    QCOMPARE(icon.size(), QSize(size, size));
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(icon.pixelColor(size - 1, size - 1).alpha(), 0);
    QCOMPARE(icon.pixelColor(size / 2, size / 2).alpha(), 255);
  }

  void everyControlInCreationOrderAtItsPlace() {
    QList<QWidget*> children;
    for (QObject* o : form->children()) {
      if (auto* w = qobject_cast<QWidget*>(o)) children << w;
    }
    QCOMPARE(children.size(), int(std::size(kControls)));
    for (size_t i = 0; i < std::size(kControls); ++i) {
      const Control& c = kControls[i];
      QCOMPARE(children[int(i)]->objectName(), QString(c.name));
      QCOMPARE(children[int(i)]->geometry(), QRect(c.left, c.top, c.width, c.height));
    }
  }

  void textsAndFonts() {
    for (QLabel* l : {form->Label1, form->Label3}) QCOMPARE(l->text(), QString("Dbm:"));
    for (QLabel* l : {form->Label2, form->Label4}) QCOMPARE(l->text(), QString("Dbw:"));
    QCOMPARE(form->SpeedButton3->text(), QString("转换"));
    QCOMPARE(form->SpeedButton4->text(), QString("清除"));
    QVERIFY(form->SpeedButton1->text().isEmpty());
    QCOMPARE(form->font().pixelSize(), 11);
    // Each font is found under the family asked for, not through fallbacks.
    QCOMPARE(QFontInfo(form->font()).family(), QString("Velmora CJK"));
    for (QLabel* l : {form->Label1, form->Label2, form->Label3, form->Label4}) {
      QCOMPARE(l->font().pixelSize(), 13);
      QCOMPARE(QFontInfo(l->font()).family(), QString("Liberation Sans"));
      // Nothing is cut off: the text fits its label.
      QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width(),
               qPrintable(l->objectName()));
    }
    for (QLineEdit* e : edits()) {
      QCOMPARE(e->font().pixelSize(), 11);
      QVERIFY(e->text().isEmpty());
      QVERIFY(!e->isReadOnly());
      QCOMPARE(e->maxLength(), std::numeric_limits<int>::max());
      // A plain 1-pixel line border around a white ground.
      const QImage image = e->grab().toImage();
      QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
      QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(0, 0, 0));
      QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
    }
    // The Chinese captions have glyphs in the resolved font.
    QVERIFY(QFontMetrics(form->SpeedButton3->font()).inFont(QChar(0x8F6C)));
    // Making a window leaves the application's fonts (those of the boxes,
    // menus and hints, a desktop's own among them) as they were.
    QFont menus("Liberation Serif", 17);
    QApplication::setFont(menus, "QMenu");
    const QFont before = QApplication::font();
    { Tfrm_Velmora another; }
    QCOMPARE(QApplication::font(), before);
    QVERIFY(QApplication::font().family() != form->font().family());
    QCOMPARE(QApplication::font("QMenu"), menus);
    QApplication::setFont(before);
    // A new desktop theme brings its font, as to any program.
    QGuiApplication::setFont(QFont("Liberation Serif", 17));
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(form, &themeChange);
    QCOMPARE(QApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  }

  void nothingButTheEditsTakesFocus() {
    for (auto* b : {form->SpeedButton1, form->SpeedButton2, form->SpeedButton3, form->SpeedButton4}) {
      QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }
    for (QLabel* l : form->findChildren<QLabel*>()) QCOMPARE(l->focusPolicy(), Qt::NoFocus);
  }

  void screenReadersHearChinese_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("labelledBy");
    QTest::addColumn<int>("role");
    const int edit = QAccessible::EditableText, button = QAccessible::Button;
    const QString converts = "换算两行的输入数值（Ctrl+Return）";
    const QString opens = "在浏览器中打开 " + Tfrm_Velmora::SiteAddress();
    QTest::newRow("dBm input") << "Edt_M_MtoW" << "Dbm 输入" << "要换算为瓦特的 Dbm 数值" << "Label1" << edit;
    QTest::newRow("watt result") << "Edt_W_MtoW" << "Dbw 结果" << "由 Dbm 换算得到的功率，单位为瓦特" << "Label4" << edit;
    QTest::newRow("watt input") << "Edt_W_WtoM" << "Dbw 输入" << "要换算为 Dbm 的功率，单位为瓦特" << "Label2" << edit;
    QTest::newRow("dBm result") << "Edt_M_WtoM" << "Dbm 结果" << "由瓦特换算得到的 Dbm 数值" << "Label3" << edit;
    QTest::newRow("upper arrow") << "SpeedButton1" << "转换（上行箭头）" << converts << "" << button;
    QTest::newRow("lower arrow") << "SpeedButton2" << "转换（下行箭头）" << converts << "" << button;
    QTest::newRow("convert") << "SpeedButton3" << "转换" << converts << "" << button;
    QTest::newRow("clear") << "SpeedButton4" << "清除" << "清空全部四个数值框" << "" << button;
    QTest::newRow("link") << "lablogin" << Tfrm_Velmora::SiteAddress() << opens << "" << int(QAccessible::Link);
    QTest::newRow("logo") << "Image1" << "Velmora 标志" << opens << "" << int(QAccessible::Graphic);
    QTest::newRow("window") << "frm_Velmora" << "Velmora" << "" << "" << int(QAccessible::Window);
  }

  void screenReadersHearChinese() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, labelledBy);
    QFETCH(int, role);
    QWidget* widget = control == form->objectName() ? form : form->findChild<QWidget*>(control);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(a->text(QAccessible::Description), description);
    QCOMPARE(int(a->role()), role);
    QStringList labels;
    for (const auto& [other, relation] : a->relations(QAccessible::Label)) {
      labels << other->object()->objectName();
    }
    QCOMPARE(labels, labelledBy.isEmpty() ? QStringList{} : QStringList{labelledBy});
  }

  void screenReadersPressTheLinkAndTheLogo() {
    for (QWidget* w : {static_cast<QWidget*>(form->lablogin), static_cast<QWidget*>(form->Image1)}) {
      QSignalSpy clicked(w, SIGNAL(clicked()));
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      QCOMPARE(a->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
      a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QCOMPARE(clicked.size(), 1);
    }
  }

  void tabCyclesThroughTheEditsAndSelects() {
    for (QLineEdit* e : edits()) e->setText("12");
    form->Edt_M_MtoW->setFocus();
    const QList<QLineEdit*> order = edits();
    for (int i = 1; i <= 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QLineEdit* expected = order[i % 4];
      QCOMPARE(QApplication::focusWidget(), expected);
      QCOMPARE(expected->selectedText(), QString("12"));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form->Edt_M_WtoM);
    // A click enters without selecting.
    QTest::mouseClick(form->Edt_W_WtoM, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form->Edt_W_WtoM);
    QVERIFY(!form->Edt_W_WtoM->hasSelectedText());
  }

  void enterAndEscapeDoNothing() {
    form->Edt_M_MtoW->setText("5");
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_Return);
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_Escape);
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_Enter);
    QVERIFY(form->isVisible());
    QCOMPARE(form->Edt_M_MtoW->text(), QString("5"));
    QVERIFY(form->Edt_W_MtoW->text().isEmpty());
  }

  void keyFilter_data() {
    QTest::addColumn<QString>("before");  // cursor at the end
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");    // the event's text
    QTest::addColumn<int>("cursorBack");  // characters the cursor stands before the end
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("after");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("digit") << "1" << int(Qt::Key_7) << none << "7" << 0 << "." << "17";
    QTest::newRow("minus") << "1" << int(Qt::Key_Minus) << none << "-" << 0 << "." << "1-";
    QTest::newRow("dot") << "1" << int(Qt::Key_Period) << none << "." << 0 << "." << "1.";
    QTest::newRow("keypad digit") << "" << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5" << 0 << "." << "5";
    QTest::newRow("letter") << "1" << int(Qt::Key_A) << none << "a" << 0 << "." << "1";
    QTest::newRow("e") << "1" << int(Qt::Key_E) << none << "e" << 0 << "." << "1";
    QTest::newRow("space") << "1" << int(Qt::Key_Space) << none << " " << 0 << "." << "1";
    QTest::newRow("plus") << "1" << int(Qt::Key_Plus) << shift << "+" << 0 << "." << "1";
    QTest::newRow("comma") << "1" << int(Qt::Key_Comma) << none << "," << 0 << "." << "1";
    QTest::newRow("fullwidth digit") << "1" << int(Qt::Key_unknown) << none << "５" << 0 << "." << "1";
    QTest::newRow("backspace") << "12" << int(Qt::Key_Backspace) << none << "\b" << 0 << "." << "1";
    QTest::newRow("ctrl+backspace") << "12" << int(Qt::Key_Backspace) << ctrl << "\b" << 0 << "." << "12";
    QTest::newRow("ctrl+v (Qt Test)") << "1" << int(Qt::Key_V) << ctrl << "v" << 0 << "." << "1";
    QTest::newRow("ctrl+v (X11)") << "1" << int(Qt::Key_V) << ctrl << "\x16" << 0 << "." << "1";
    QTest::newRow("ctrl+a then digit") << "12" << int(Qt::Key_A) << ctrl << "a" << 0 << "." << "12";
    QTest::newRow("ctrl+z") << "12" << int(Qt::Key_Z) << ctrl << "z" << 0 << "." << "12";
    QTest::newRow("shift+insert pastes") << "1" << int(Qt::Key_Insert) << shift << "" << 0 << "." << "1a b";
    QTest::newRow("delete, empty text") << "12" << int(Qt::Key_Delete) << none << "" << 1 << "." << "1";
    QTest::newRow("delete, X11 text") << "12" << int(Qt::Key_Delete) << none << "\x7f" << 1 << "." << "1";
    QTest::newRow("enter") << "1" << int(Qt::Key_Return) << none << "\r" << 0 << "." << "1";
    QTest::newRow("escape") << "1" << int(Qt::Key_Escape) << none << "\x1b" << 0 << "." << "1";
    // Under a decimal comma the comma passes too, and the dot still does.
    QTest::newRow("comma, comma locale") << "37" << int(Qt::Key_Comma) << none << "," << 0 << "," << "37,";
    QTest::newRow("dot, comma locale") << "37" << int(Qt::Key_Period) << none << "." << 0 << "," << "37.";
    QTest::newRow("letter, comma locale") << "37" << int(Qt::Key_A) << none << "a" << 0 << "," << "37";
    QTest::newRow("comma, Arabic separator") << "3" << int(Qt::Key_unknown) << none << "٫" << 0 << "٫" << "3٫";
    QTest::newRow("ctrl+return types nothing") << "37" << int(Qt::Key_Return) << ctrl << "\n" << 0 << "." << "37";
    QTest::newRow("two characters") << "" << int(Qt::Key_unknown) << none << "1x2" << 0 << "." << "12";
  }

  void keyFilter() {
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, cursorBack);
    QFETCH(QString, separator);
    QFETCH(QString, after);
    QApplication::clipboard()->setText("a b");
    SeparatorScope scope(*form, separator);
    for (QLineEdit* e : edits()) {
      e->setText(before);
      e->setFocus();
      e->end(false);
      e->cursorBackward(false, cursorBack);
      QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
      QApplication::sendEvent(e, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
      QApplication::sendEvent(e, &release);
      QCOMPARE(e->text(), after);
    }
  }

  void ctrlReturnConvertsFromEveryEdit_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("key");
    for (const char* e : {"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}) {
      QTest::newRow(QByteArray(e) + ", Return") << e << int(Qt::Key_Return);
      QTest::newRow(QByteArray(e) + ", keypad Enter") << e << int(Qt::Key_Enter);
    }
  }

  void ctrlReturnConvertsFromEveryEdit() {
    QFETCH(QString, edit);
    QFETCH(int, key);
    setFields("37", "5");
    auto* e = form->findChild<QLineEdit*>(edit);
    e->setFocus();
    QTest::keyClick(e, Qt::Key(key), Qt::ControlModifier);
    QTRY_COMPARE(form->Edt_W_MtoW->text(), QString("5.01187233627272"));
    QCOMPARE(form->Edt_M_WtoM->text(), QString("36.9897000433602"));
    QCOMPARE(form->Edt_M_MtoW->text(), QString("37"));
    QCOMPARE(form->Edt_W_WtoM->text(), QString("5"));
    QCOMPARE(QApplication::focusWidget(), e);
  }

  void decimalCommaIsTypedAndShown_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dbm");
    QTest::addColumn<QString>("watts");
    QTest::addColumn<QString>("wattOut");
    QTest::addColumn<QString>("dbmOut");
    QTest::newRow("de_DE, both rows") << "de_DE.UTF-8" << "37,3" << "0,5" << "5,37031796370252"
                                      << "26,9897000433602";
    QTest::newRow("de_DE, small result") << "de_DE.UTF-8" << "-0,5" << "0,001" << "0,000891250938133746"
                                         << "-2,35431510388986E-19";
    QTest::newRow("de_DE, whole numbers") << "de_DE.UTF-8" << "37" << "5" << "5,01187233627272"
                                          << "36,9897000433602";
    QTest::newRow("en_US, dot") << "en_US.UTF-8" << "37.3" << "0.5" << "5.37031796370252" << "26.9897000433602";
  }

  void decimalCommaIsTypedAndShown() {
    QFETCH(QString, locale);
    QFETCH(QString, dbm);
    QFETCH(QString, watts);
    QFETCH(QString, wattOut);
    QFETCH(QString, dbmOut);
    qputenv("LC_ALL", locale.toUtf8());
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(qApp, &change);
    setFields("", "");
    QTest::keyClicks(form->Edt_M_MtoW, dbm);
    QTest::keyClicks(form->Edt_W_WtoM, watts);
    BoxWatcher watcher;
    click(form->SpeedButton3);
    const QStringList fields{form->Edt_M_MtoW->text(), form->Edt_W_WtoM->text(), form->Edt_W_MtoW->text(),
                             form->Edt_M_WtoM->text()};
    qputenv("LC_ALL", "C");
    QApplication::sendEvent(qApp, &change);
    QCOMPARE(watcher.seen.size(), 0);
    QCOMPARE(fields, (QStringList{dbm, watts, wattOut, dbmOut}));
  }

  void inputMethodCommitIsFiltered() {
    QLineEdit* e = form->Edt_W_WtoM;
    e->setText("1");
    e->setFocus();
    e->end(false);
    QInputMethodEvent commit;
    commit.setCommitString("2，3a.中4");
    QApplication::sendEvent(e, &commit);
    QCOMPARE(e->text(), QString("123.4"));
    QInputMethodEvent digits;
    digits.setCommitString("56");
    QApplication::sendEvent(e, &digits);
    QCOMPARE(e->text(), QString("123.456"));
  }

  // Into a long text, which the field edits itself, too.
  void inputMethodCommitIntoALongTextIsFiltered() {
    PlainEdit* e = form->Edt_M_MtoW;
    const QString text(PlainEdit::kLongTextCharacters + 10, QChar('7'));
    e->setText(text);
    e->setFocus();
    e->end(false);
    QVERIFY(e->HoldsLongText());
    QInputMethodEvent commit;
    commit.setCommitString("5a6");
    QApplication::sendEvent(e, &commit);
    QCOMPARE(e->text(), text + "56");
    QCOMPARE(e->cursorPosition(), int(text.size() + 2));
  }

  // The menu a right click opens, as users get it.
  void contextMenuPastesUnfiltered() {
    QLineEdit* e = form->Edt_M_MtoW;
    e->setText("1");
    e->end(false);
    QApplication::clipboard()->setText("abc ,+");
    QContextMenuEvent click(QContextMenuEvent::Mouse, e->rect().center(), e->mapToGlobal(e->rect().center()));
    QApplication::sendEvent(e, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* paste = MenuCommand(*menu, "&Paste");
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    QCOMPARE(e->text(), QString("1abc ,+"));
  }

  void buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dbm");
    QTest::addColumn<QString>("watts");
    QTest::addColumn<QString>("wattOut");
    QTest::addColumn<QString>("dbmOut");
    QTest::addColumn<QString>("dbmAfter");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("errorBox");
    for (const char* b : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
      const QByteArray tag(b);
      QTest::newRow(tag + ": both rows") << b << "37" << "5" << "5.01187233627272"
                                         << "36.9897000433602" << "37" << QStringList{} << "";
      QTest::newRow(tag + ": above maximum")
          << b << "10000" << "1" << "" << "" << "9999" << QStringList{"Dbm最大允许输入的数值为9999"} << "";
      QTest::newRow(tag + ": below minimum")
          << b << "-10000" << "" << "" << "" << "-9999" << QStringList{"Dbm最小允许输入的数值为-9999"} << "";
      QTest::newRow(tag + ": nothing to convert")
          << b << "" << "" << "" << "" << "" << QStringList{"请输入需要转换的数值"} << "";
      QTest::newRow(tag + ": negative watts")
          << b << "37" << "-1" << "5.01187233627272" << "" << "37" << QStringList{"Dbw 不能为负数"} << "";
      QTest::newRow(tag + ": zero watts") << b << "37" << "0" << "5.01187233627272" << "" << "37"
                                          << QStringList{} << "Floating point division by zero.";
      QTest::newRow(tag + ": not a number") << b << "-" << "1" << "" << "" << "-" << QStringList{}
                                            << "'-' is not a valid floating point value.";
      QTest::newRow(tag + ": overflow") << b << "" << "1e4930" << "" << "" << "" << QStringList{}
                                        << "Floating point overflow.";
    }
  }

  void buttons() {
    QFETCH(QString, button);
    QFETCH(QString, dbm);
    QFETCH(QString, watts);
    QFETCH(QString, wattOut);
    QFETCH(QString, dbmOut);
    QFETCH(QString, dbmAfter);
    QFETCH(QStringList, messages);
    QFETCH(QString, errorBox);
    setFields(dbm, watts);
    form->Edt_W_WtoM->setFocus();
    form->Edt_W_WtoM->selectAll();
    BoxWatcher watcher;
    click(form->findChild<QWidget*>(button));
    QTRY_COMPARE(watcher.seen.size(), int(messages.size() + (errorBox.isEmpty() ? 0 : 1)));
    QCOMPARE(form->Edt_W_MtoW->text(), wattOut);
    QCOMPARE(form->Edt_M_WtoM->text(), dbmOut);
    QCOMPARE(form->Edt_M_MtoW->text(), dbmAfter);
    QCOMPARE(form->Edt_W_WtoM->text(), watts);
    for (int i = 0; i < watcher.seen.size(); ++i) {
      const BoxSeen& box = watcher.seen[i];
      QCOMPARE(box.title, QString("Velmora"));
      QCOMPARE(box.buttons, QStringList{"OK"});
      QVERIFY(box.okIsDefault);
      // Announced as an alert with its message, a label of its own (read
      // once: no description repeats it), the keyboard on "OK".
      QCOMPARE(box.role, QAccessible::AlertMessage);
      QVERIFY(!box.messageScrolls);
      QVERIFY(box.messageWhole);
      QCOMPARE(box.description, QString());
      QCOMPARE(box.focusName, QString("OK"));
      if (i < messages.size()) {
        QCOMPARE(box.text, messages[i]);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QVERIFY(box.labelWidth <= 1024 / 2);
        QVERIFY(qAbs(box.geometry.center().x() - 512) <= 1);
        QVERIFY(qAbs(box.geometry.center().y() - 384) <= 1);
      } else {
        QCOMPARE(box.text, errorBox);
        QCOMPARE(box.icon, QMessageBox::Critical);
      }
    }
    // The field that had the focus has it again; after a box, with nothing
    // selected (without a box its selection stays).
    QTRY_COMPARE(QApplication::focusWidget(), form->Edt_W_WtoM);
    QCOMPARE(form->Edt_W_WtoM->hasSelectedText(), watcher.seen.isEmpty() && !watts.isEmpty());
    QVERIFY(form->isVisible());
  }

  void boxesFitTheScreenAndTheirCaption_data() {
    QTest::addColumn<QString>("watts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortened");
    const QString longText(100000, QChar('7'));
    QTest::newRow("user message") << "-1" << "Dbw 不能为负数" << false;
    QTest::newRow("error, 100,000 characters")
        << "1" + longText << "'1" + longText + "' is not a valid floating point value." << true;
    QTest::newRow("error, 300 words") << QString("ab ").repeated(300)
                                      << "'" + QString("ab ").repeated(300) + "' is not a valid floating point value."
                                      << false;
  }

  void boxesFitTheScreenAndTheirCaption() {
    QFETCH(QString, watts);
    QFETCH(QString, text);
    QFETCH(bool, shortened);
    setFields("", watts);
    BoxWatcher watcher;
    click(form->SpeedButton3);
    QTRY_COMPARE(watcher.seen.size(), 1);
    const BoxSeen& box = watcher.seen[0];
    // What a screen reader reads is the whole message: the label's text, or
    // the box's description where the box shows it shortened.
    QCOMPARE(box.text, text);
    QCOMPARE(box.description, shortened ? text : QString());
    QVERIFY(box.messageWhole);
    QCOMPARE(box.role, QAccessible::AlertMessage);
    QCOMPARE(box.focusName, QString("OK"));
    const QRect screen(0, 0, 1024, 768);
    QVERIFY2(screen.contains(box.geometry), qPrintable(QDebug::toString(box.geometry)));
    QVERIFY(box.geometry.width() <= 1024 / 2 + 200);
    QVERIFY(box.minimumWidth >= box.captionRoom);
    QVERIFY(qAbs(box.geometry.center().x() - 512) <= 1);
    QVERIFY(qAbs(box.geometry.center().y() - 384) <= 1);
  }

  void longTextsArePastedWholeAndShownShortened_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("dBm input") << "Edt_M_MtoW";
    QTest::newRow("watt input") << "Edt_W_WtoM";
  }

  void longTextsArePastedWholeAndShownShortened() {
    // A megabyte that is not a number, pasted as a user would.
    QFETCH(QString, field);
    const QString pasted = QString(999999, QChar('1')) + "-";
    const QString message = "'" + pasted + "' is not a valid floating point value.";
    setFields("", "");
    auto* edit = form->findChild<QLineEdit*>(field);
    edit->setFocus();
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit->text().size(), pasted.size());
    QCOMPARE(edit->text(), pasted);
    // The field shows the caret's end of the text: its last character (the
    // same text ending in another character looks otherwise).
    const QImage image = edit->grab().toImage();
    edit->setText(pasted.chopped(1) + "1");
    edit->end(false);
    QVERIFY(edit->grab().toImage() != image);
    edit->setText(pasted);
    edit->end(false);

    QGuiApplication::clipboard()->clear();
    BoxWatcher watcher([](QWidget* box) {
      QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
      QTest::keyClick(box, Qt::Key_Return);
    });
    click(form->SpeedButton3);
    QTRY_COMPARE(watcher.seen.size(), 1);
    const BoxSeen& box = watcher.seen[0];
    QCOMPARE(box.text, message);
    QVERIFY2(box.shown.size() <= 1000, qPrintable(QString::number(box.shown.size())));
    QVERIFY(box.shown.startsWith("'1111"));
    QVERIFY(box.shown.contains(QChar(0x2026)));
    QVERIFY(box.shown.endsWith("11-' is not a valid floating point value."));
    QCOMPARE(QGuiApplication::clipboard()->text(), message);
    QCOMPARE(edit->text(), pasted);

    // Screen readers have the whole text of the field, which is not taken
    // for a password field; copying gives it back whole.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    QCOMPARE(accessible->text(QAccessible::Value), pasted);
    QCOMPARE(accessible->textInterface()->characterCount(), pasted.size());
    QCOMPARE(accessible->textInterface()->text(0, 5), QString("11111"));
    QVERIFY(!accessible->state().passwordEdit);
    QVERIFY(accessible->state().editable);
    QVERIFY(accessible->editableTextInterface());
    edit->selectAll();
    std::unique_ptr<QMenu> menu(static_cast<PlainEdit*>(edit)->EditMenu());
    QAction* copy = MenuCommand(*menu, "&Copy");
    QVERIFY(copy);
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), pasted);
  }

  void messageBoxClosesWithEnterEscapeAndTheCloseButton() {
    for (int way = 0; way < 3; ++way) {
      BoxWatcher watcher([way](QWidget* box) {
        if (way == 0) QTest::keyClick(box, Qt::Key_Return);
        if (way == 1) QTest::keyClick(box, Qt::Key_Escape);
        if (way == 2) box->close();
      });
      setFields("", "");
      click(form->SpeedButton3);
      QTRY_COMPARE(watcher.seen.size(), 1);
      QTRY_VERIFY(!QApplication::activeModalWidget());
    }
  }

  void typingGoesOnAfterAMessage() {
    setFields("", "-2");
    form->Edt_M_MtoW->setFocus();
    BoxWatcher watcher;
    click(form->SpeedButton3);
    QTRY_COMPARE(watcher.seen.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), form->Edt_M_MtoW);
    QTest::keyClicks(QApplication::focusWidget(), "30");
    QCOMPARE(form->Edt_M_MtoW->text(), QString("30"));
    click(form->SpeedButton1);
    QTRY_COMPARE(watcher.seen.size(), 2);
    QCOMPARE(form->Edt_W_MtoW->text(), QString("1"));
  }

  void conversionsAndBoxesLeaveNoObjectBehind() {
    // Long use must not pile up widgets, windows or helpers: each box and
    // everything made for it goes when it is dismissed.
    auto count = [this] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return std::pair{QApplication::allWidgets().size(), form->findChildren<QObject*>().size()};
    };
    const auto before = count();
    BoxWatcher watcher;
    const char* inputs[] = {"", "1-", "10000", "37"};  // message, error, message, result
    for (int round = 0; round < 5; ++round) {
      for (const char* dbm : inputs) {
        setFields(dbm, "");
        click(form->SpeedButton3);
      }
    }
    QTRY_COMPARE(watcher.seen.size(), 15);
    QCOMPARE(count(), before);
  }

  void doubleClickRunsTheCommandTwice() {
    setFields("", "");
    BoxWatcher watcher;
    // A real double click: press, release, double-click, release.
    QWidget* b = form->SpeedButton3;
    const QPoint at = b->rect().center();
    QTest::mousePress(b, Qt::LeftButton, {}, at);
    QTest::mouseRelease(b, Qt::LeftButton, {}, at);
    QTest::mouseDClick(b, Qt::LeftButton, {}, at);
    QTest::mouseRelease(b, Qt::LeftButton, {}, at);
    QTRY_COMPARE(watcher.seen.size(), 2);
  }

  void releaseOutsideIsNoClick() {
    setFields("", "");
    BoxWatcher watcher;
    QWidget* b = form->SpeedButton3;
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::qWait(50);
    QCOMPARE(watcher.seen.size(), 0);
  }

  void conversionsAreAnnounced_data() {
    QTest::addColumn<QString>("dbm");
    QTest::addColumn<QString>("watts");
    QTest::addColumn<QString>("announced");
    QTest::newRow("both rows") << "37" << "5" << "Dbw 结果 5.01187233627272，Dbm 结果 36.9897000433602";
    QTest::newRow("dBm only") << "30" << "" << "Dbw 结果 1";
    QTest::newRow("watts only") << "" << "1" << "Dbm 结果 30";
    // The clamped input is news too; the message itself is the box's.
    QTest::newRow("above maximum") << "10000" << "" << "Dbm 输入 9999";
    QTest::newRow("a result, then the error box") << "37" << "0" << "Dbw 结果 5.01187233627272";
    QTest::newRow("nothing to convert: the box alone") << "" << "" << "";
    QTest::newRow("not a number: the box alone") << "-" << "" << "";
  }

  // After a conversion screen readers are shown a notification naming each
  // field it wrote, with its value, while the keyboard stays in its field.
  void conversionsAreAnnounced() {
    QFETCH(QString, dbm);
    QFETCH(QString, watts);
    QFETCH(QString, announced);
    setFields(dbm, watts);
    form->Edt_M_MtoW->setFocus();
    if (auto* earlier = form->findChild<QWidget*>("announcement")) earlier->hide();
    BoxWatcher watcher;
    // Connected after the command: done once the command is.
    QSignalSpy done(form->SpeedButton3, &QAbstractButton::clicked);
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(done.size(), 1);
    auto* announcement = form->findChild<QWidget*>("announcement");
    const bool shown = announcement && announcement->isVisible();
    QCOMPARE(shown, !announced.isEmpty());
    if (shown) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(announcement);
      QCOMPARE(accessible->role(), QAccessible::Notification);
      QCOMPARE(accessible->text(QAccessible::Name), announced);
      // It draws nothing and takes nothing from the window.
      QVERIFY(announcement->size().isEmpty());
      QCOMPARE(announcement->focusPolicy(), Qt::NoFocus);
    }
    QTRY_COMPARE(QApplication::focusWidget(), form->Edt_M_MtoW);
  }

  void clearEmptiesEveryFieldSilently() {
    for (QLineEdit* e : edits()) e->setText("1");
    BoxWatcher watcher;
    click(form->SpeedButton4);
    click(form->SpeedButton4);
    QTest::qWait(50);
    for (QLineEdit* e : edits()) QVERIFY(e->text().isEmpty());
    QCOMPARE(watcher.seen.size(), 0);
  }

  void speedButtonEdges() {
    SpeedButton* b = form->SpeedButton4;
    const QColor ground = form->palette().color(QPalette::Window);
    auto grab = [&] { return b->grab().toImage(); };
    b->setAttribute(Qt::WA_UnderMouse, false);
    const QImage idle = grab();
    const int w = idle.width(), h = idle.height();
    const QRgb dark = b->palette().color(QPalette::Dark).rgb();
    const QRgb light = b->palette().color(QPalette::Light).rgb();
    QCOMPARE(idle.pixel(w - 1, h - 1), ground.rgb());  // no edge
    QCOMPARE(idle.pixel(0, 0), ground.rgb());
    b->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hover = grab();
    QCOMPARE(hover.pixel(w - 1, h - 1), dark);
    QCOMPARE(hover.pixel(0, 0), light);
    b->setDown(true);
    const QImage down = grab();
    b->setDown(false);
    b->setAttribute(Qt::WA_UnderMouse, false);
    QCOMPARE(down.pixel(0, 0), dark);
    QCOMPARE(down.pixel(w - 1, h - 1), light);
    // Glyph and caption move one pixel right and down.
    const QImage idleInside = idle.copy(2, 2, w - 4, h - 4);
    QCOMPARE(down.copy(3, 3, w - 4, h - 4), idleInside);
    // The glyph's magenta ground is transparent.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) QVERIFY(idle.pixel(x, y) != qRgb(255, 0, 255));
    }
  }

  void glyphAndCaptionAreCentredAsOneGroup() {
    const QImage image = form->SpeedButton3->grab().toImage();
    const QColor ground = form->palette().color(QPalette::Window);
    int left = image.width(), right = -1;
    for (int y = 1; y < image.height() - 1; ++y) {
      for (int x = 1; x < image.width() - 1; ++x) {
        if (image.pixel(x, y) != ground.rgb()) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    const int caption = QFontMetrics(form->SpeedButton3->font()).horizontalAdvance("转换");
    const int group = 16 + 4 + caption;
    const int expectedLeft = (113 - group) / 2;
    QVERIFY2(qAbs(left - expectedLeft) <= 2, qPrintable(QString::number(left)));
    QVERIFY(right < expectedLeft + group + 1);
  }

  void followsAPaletteChange_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("linkKeepsItsBlue");
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << true;
    // qt6ct's "darker" scheme: the blue moves to a lighter one.
    QTest::newRow("dark") << QColor(0x3d, 0x3d, 0x3d) << QColor(Qt::white) << false;
    QTest::newRow("high contrast") << QColor(Qt::black) << QColor(Qt::white) << false;
  }

  void followsAPaletteChange() {
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(bool, linkKeepsItsBlue);
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    for (auto role : {QPalette::Base, QPalette::Window}) changed.setColor(role, base);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) changed.setColor(role, text);
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    const QColor ground = form->palette().color(form->backgroundRole());
    const QColor linkNow = form->lablogin->palette().color(form->lablogin->foregroundRole());
    const QImage glyph = form->SpeedButton1->glyphImage(1.0);
    const QImage edit = form->Edt_M_MtoW->grab().toImage();
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
    QCOMPARE(ground, base);
    QCOMPARE(QColor(edit.pixel(edit.width() / 2, edit.height() / 2)), base);
    QVERIFY2(ContrastRatio(linkNow, ground) >= kTextContrast, qPrintable(linkNow.name()));
    QCOMPARE(linkNow == QColor(0, 0, 255), linkKeepsItsBlue);
    // The link stays a blue.
    QVERIFY(linkNow.blue() > linkNow.red() && linkNow.blue() > linkNow.green());
    QColor ink;
    for (int y = 0; y < glyph.height(); ++y) {
      for (int x = 0; x < glyph.width(); ++x) {
        if (qAlpha(glyph.pixel(x, y))) ink = QColor(glyph.pixel(x, y));
      }
    }
    QVERIFY2(ContrastRatio(ink, ground) >= kGraphicContrast, qPrintable(ink.name()));
    // Back under the light palette the link is blue again.
    QCOMPARE(form->lablogin->palette().color(form->lablogin->foregroundRole()), QColor(0, 0, 255));
  }

  void separatorFollowsTheLocale() {
    qputenv("LC_ALL", "de_DE.UTF-8");
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(qApp, &change);
    const bool comma = form->DecimalSeparatorInUse().Text() == ",";
    qputenv("LC_ALL", "C");
    QApplication::sendEvent(qApp, &change);
    qunsetenv("LC_ALL");
    QVERIFY(comma);
    QCOMPARE(form->DecimalSeparatorInUse().Text(), std::string_view("."));
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
