// The converter window on the offscreen platform: its place, controls,
// fonts and colours, focus, the buttons through real clicks, and what screen
// readers are given. Typing is tried in typing_test.cpp, the boxes in
// box_test.cpp, the long-text field alone in long_text_test.cpp.
#include "glyph_shapes.h"
#include "window_fixture.h"

using namespace velmora::ui;

namespace {

// Compares the finished window with fixed expectations: geometry, texts, fonts, single pixels of
// grabbed images, colours under other palettes, and the names, roles and relations given to screen
// readers. The conversion tests go through real clicks and keys, then read the fields and the
// boxes that a BoxWatcher recorded. All tests share one window, which init clears before each
// function and data row. The expected positions assume a screen of 1024 x 768 pixels.
struct Control {
  const char* name;
  int left, top, width, height;
};

// Positions and sizes of every control, in creation order.
const Control kControls[] = {
    {"SpeedButton1", 248, 63, 25, 19},   {"SpeedButton2", 248, 103, 25, 19},  {"Label1", 32, 64, 32, 16},
    {"Label2", 32, 104, 30, 16},         {"Label3", 288, 104, 32, 16},        {"Label4", 288, 64, 30, 16},
    {"SpeedButton3", 128, 144, 113, 25}, {"SpeedButton4", 264, 144, 113, 25}, {"lablogin", 368, 195, 103, 19},
    {"Image1", 8, 8, 131, 45},           {"Label5", 80, 199, 280, 13},        {"Label6", 144, 31, 337, 13},
    {"Edt_M_MtoW", 67, 63, 153, 19},     {"Edt_W_MtoW", 323, 63, 145, 19},    {"Edt_W_WtoM", 67, 103, 153, 19},
    {"Edt_M_WtoM", 323, 103, 145, 19},
};

}  // namespace

// A BoxWatcher has to exist before any click that may open a box, because it is what closes the
// box and lets the test go on. Tests that change the application's palette or font have to put it
// back, as both reach beyond the window.
class WindowTest : public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { OpenWindow(); }
  void cleanupTestCase() { CloseWindow(); }
  void init() { Reset(); }

  void windowIsFixedAndCentred() {
    QCOMPARE(form->size(), QSize(491, 220));
    // With the minimum and the maximum both equal to the size, the window cannot be resized.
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
    // Whole-number division gives (533 / 2, 548 / 2) = (266, 274).
    QCOMPARE(form->pos(), QPoint((1024 - 491) / 2, (768 - 220) / 2));
    // The background of the window is the palette's background for text, as in the fields.
    QCOMPARE(form->backgroundRole(), QPalette::Base);
    QVERIFY(form->autoFillBackground());
  }

  void showingTheWindowLoadsNoImageDecoder() {
    // The pictures are pixels built into the program: no image format
    // plugin is probed or loaded for them (each one costs start-up time and
    // memory, the SVG one a whole library more).
    (void)form->grab();
    // Linux lists here every file mapped into the process, so a loaded plugin shows up with its
    // path. The window has to be painted first, or a decoder needed only for drawing would not be
    // listed yet.
    QFile maps("/proc/self/maps");
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    const qsizetype at = mapped.indexOf("/imageformats/");
    // On failure the message quotes up to 120 bytes from 40 before the match, enough to tell which
    // plugin it was. The start is held at 0 for a match near the beginning.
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
    // An icon may give a smaller pixmap than the one asked for. Checking the size first keeps the
    // pixel positions below inside the image.
    QCOMPARE(icon.size(), QSize(size, size));
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(icon.pixelColor(size - 1, size - 1).alpha(), 0);
    // The opaque centre rules out an icon that is transparent all over, which would pass the two
    // corner checks.
    QCOMPARE(icon.pixelColor(size / 2, size / 2).alpha(), 255);
  }

  void everyControlInCreationOrderAtItsPlace() {
    QList<QWidget*> children;
    // Qt keeps children in the order they were created. Only direct children that are widgets are
    // taken; timers and other plain objects are left out.
    for (QObject* o : form->children()) {
      if (auto* w = qobject_cast<QWidget*>(o)) children << w;
    }
    // Comes before the loop because it keeps the index in range. It also fails when a control is
    // added to the window without a line in the table.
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
      // QFontInfo tells which font was really found, while QFont only repeats the request.
      QCOMPARE(QFontInfo(l->font()).family(), QString("Liberation Sans"));
      // Nothing is cut off: the text fits its label.
      QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
    }
    for (QLineEdit* e : edits()) {
      QCOMPARE(e->font().pixelSize(), 11);
      QVERIFY(e->text().isEmpty());
      QVERIFY(!e->isReadOnly());
      // QLineEdit stops at 32767 characters by default, which would cut off longer texts without
      // notice.
      QCOMPARE(e->maxLength(), std::numeric_limits<int>::max());
      // A plain 1-pixel line border around a white background.
      const QImage image = e->grab().toImage();
      QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
      QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(0, 0, 0));
      // The pixel diagonally inside the corner is already background, so the border is no thicker
      // than one pixel.
      QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 255));
    }
    // The Chinese captions have glyphs in the resolved font.
    QVERIFY(QFontMetrics(form->SpeedButton3->font()).inFont(QChar(0x8F6C)));
    // Making a window leaves the application's fonts (those of the boxes,
    // menus and hints, a desktop's own among them) as they were.
    QFont menus("Liberation Serif", 17);
    // A font for menus alone, unlike the general one, shows whether a second window's constructor
    // touches the fonts set for single classes.
    QApplication::setFont(menus, "QMenu");
    const QFont before = QApplication::font();
    { Tfrm_Velmora another; }
    QCOMPARE(QApplication::font(), before);
    // Makes the check above mean something: the window's family differs from the application's, so
    // the window carries its font itself.
    QVERIFY(QApplication::font().family() != form->font().family());
    QCOMPARE(QApplication::font("QMenu"), menus);
    QApplication::setFont(before);
    // A new desktop theme brings its font, as to any program.
    QGuiApplication::setFont(QFont("Liberation Serif", 17));
    // The event plays the desktop's notice of a new theme. On it the application font has to
    // change from the 17-point serif just set to the system's general font.
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(form, &themeChange);
    QCOMPARE(QApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  }

  void nothingButTheEditsTakesFocus() {
    // Because the buttons refuse the focus, a click on one leaves the keyboard in the edit the
    // user was typing in.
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
    // Roles travel through the table as int, the type their column was declared with; hence the
    // casts in the later rows as well.
    const int edit = QAccessible::EditableText, button = QAccessible::Button;
    // The two arrows and the convert button share this description because each of them converts
    // both rows.
    const QString converts = "换算两行的输入数值（Ctrl+Return）";
    const QString opens = "在浏览器中打开 " + Tfrm_Velmora::SiteAddress();
    QTest::newRow("dBm input") << "Edt_M_MtoW"
                               << "Dbm 输入"
                               << "要换算为瓦特的 Dbm 数值"
                               << "Label1" << edit;
    QTest::newRow("watt result") << "Edt_W_MtoW"
                                 << "Dbw 结果"
                                 << "由 Dbm 换算得到的功率，单位为瓦特"
                                 << "Label4" << edit;
    QTest::newRow("watt input") << "Edt_W_WtoM"
                                << "Dbw 输入"
                                << "要换算为 Dbm 的功率，单位为瓦特"
                                << "Label2" << edit;
    QTest::newRow("dBm result") << "Edt_M_WtoM"
                                << "Dbm 结果"
                                << "由瓦特换算得到的 Dbm 数值"
                                << "Label3" << edit;
    QTest::newRow("upper arrow") << "SpeedButton1"
                                 << "转换（上行箭头）" << converts << "" << button;
    QTest::newRow("lower arrow") << "SpeedButton2"
                                 << "转换（下行箭头）" << converts << "" << button;
    QTest::newRow("convert") << "SpeedButton3"
                             << "转换" << converts << "" << button;
    QTest::newRow("clear") << "SpeedButton4"
                           << "清除"
                           << "清空全部四个数值框"
                           << "" << button;
    QTest::newRow("link") << "lablogin" << Tfrm_Velmora::SiteAddress() << opens << "" << int(QAccessible::Link);
    QTest::newRow("logo") << "Image1"
                          << "Velmora 标志" << opens << "" << int(QAccessible::Graphic);
    QTest::newRow("window") << "frm_Velmora"
                            << "Velmora"
                            << ""
                            << "" << int(QAccessible::Window);
  }

  void screenReadersHearChinese() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, labelledBy);
    QFETCH(int, role);
    // findChild looks only below the form, so the row for the window itself needs the form
    // directly.
    QWidget* widget = control == form->objectName() ? form : form->findChild<QWidget*>(control);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(a->text(QAccessible::Description), description);
    QCOMPARE(int(a->role()), role);
    QStringList labels;
    // Each relation pairs another object with the kind of relation. Asked with Label, it yields
    // the objects that label this control.
    for (const auto& [other, relation] : a->relations(QAccessible::Label)) {
      labels << other->object()->objectName();
    }
    // The whole list is compared, so a second label fails as surely as a missing one, and an empty
    // labelledBy means that no label may be attached.
    QCOMPARE(labels, labelledBy.isEmpty() ? QStringList{} : QStringList{labelledBy});
  }

  void screenReadersPressTheLinkAndTheLogo() {
    for (QWidget* w : {static_cast<QWidget*>(form->lablogin), static_cast<QWidget*>(form->Image1)}) {
      // The loop knows both controls only as QWidget, which has no clicked signal to point to. The
      // signal is therefore looked up by its text at run time.
      QSignalSpy clicked(w, SIGNAL(clicked()));
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      // Pressing has to be the only action offered, so that a screen reader does not list others
      // that these controls would not carry out.
      QCOMPARE(a->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
      a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QCOMPARE(clicked.size(), 1);
    }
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
    // The eight cases are repeated for each of the three buttons, 24 rows in all, because each
    // button has to run the same command.
    for (const char* b : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
      const QByteArray tag(b);
      QTest::newRow(tag + ": both rows") << b << "37"
                                         << "5"
                                         << "5.01187233627272"
                                         << "36.9897000433602"
                                         << "37" << QStringList{} << "";
      // The input is set back to the limit and the command ends there: the lower row's "1" is
      // valid, yet its result stays empty.
      QTest::newRow(tag + ": above maximum") << b << "10000"
                                             << "1"
                                             << ""
                                             << ""
                                             << "9999" << QStringList{"Dbm最大允许输入的数值为9999"} << "";
      QTest::newRow(tag + ": below minimum") << b << "-10000"
                                             << ""
                                             << ""
                                             << ""
                                             << "-9999" << QStringList{"Dbm最小允许输入的数值为-9999"} << "";
      QTest::newRow(tag + ": nothing to convert") << b << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "" << QStringList{"请输入需要转换的数值"} << "";
      // The upper row is converted first, so its result remains when the lower row is refused.
      QTest::newRow(tag + ": negative watts") << b << "37"
                                              << "-1"
                                              << "5.01187233627272"
                                              << ""
                                              << "37" << QStringList{"Dbw 不能为负数"} << "";
      // Zero gets the error box, unlike the plain message for negative watts. Here too the upper
      // result is already written and stays.
      QTest::newRow(tag + ": zero watts") << b << "37"
                                          << "0"
                                          << "5.01187233627272"
                                          << ""
                                          << "37" << QStringList{} << "Floating point division by zero.";
      // A lone minus passes the key filter but is no number. The text stays as typed, and the
      // lower row is not converted.
      QTest::newRow(tag + ": not a number") << b << "-"
                                            << "1"
                                            << ""
                                            << ""
                                            << "-" << QStringList{} << "'-' is not a valid floating point value.";
      // setFields writes the text straight into the field; typed, its "e" would be dropped by the
      // key filter.
      QTest::newRow(tag + ": overflow") << b << ""
                                        << "1e4930"
                                        << ""
                                        << ""
                                        << "" << QStringList{} << "Floating point overflow.";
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
    // The lower input gets the focus and a selection first, so that the end of the test can tell
    // whether the command and its boxes kept them.
    form->Edt_W_WtoM->setFocus();
    form->Edt_W_WtoM->selectAll();
    BoxWatcher watcher;
    click(form->findChild<QWidget*>(button));
    // Expects one box for each message and one more if errorBox is filled. Waiting for the exact
    // count also fails if a box is missing.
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
      // Messages are shown before the error box, so an index past the messages has to be the
      // error.
      if (i < messages.size()) {
        QCOMPARE(box.text, messages[i]);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QVERIFY(box.labelWidth <= 1024 / 2);
        // The centre of the screen is (512, 384); one pixel is allowed for rounding with odd
        // sizes.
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
    // For "both rows" no box appears and the "5" stays selected, so true is expected. Any box
    // clears the selection, and an empty field could not have one.
    QCOMPARE(form->Edt_W_WtoM->hasSelectedText(), watcher.seen.isEmpty() && !watts.isEmpty());
    QVERIFY(form->isVisible());
  }

  void doubleClickRunsTheCommandTwice() {
    // With empty fields each run of the command opens one box, so the number of boxes counts the
    // runs.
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
    // The position is relative to the button, so this lies above and to the left of it.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-5, -5));
    // No waiting check fits a count that has to stay 0. The pause gives the watcher, which polls
    // every 10 ms, time to notice a box that opens late.
    QTest::qWait(50);
    QCOMPARE(watcher.seen.size(), 0);
  }

  void conversionsAreAnnounced_data() {
    QTest::addColumn<QString>("dbm");
    QTest::addColumn<QString>("watts");
    QTest::addColumn<QString>("announced");
    QTest::newRow("both rows") << "37"
                               << "5"
                               << "Dbw 结果 5.01187233627272，Dbm 结果 36.9897000433602";
    // 30 dBm is 10^((30 - 30) / 10) = 1 W. The dBm result is not named because that row was empty
    // and nothing was written to it.
    QTest::newRow("dBm only") << "30"
                              << ""
                              << "Dbw 结果 1";
    QTest::newRow("watts only") << ""
                                << "1"
                                << "Dbm 结果 30";
    // The clamped input is announced too; the message itself is the box's.
    QTest::newRow("above maximum") << "10000"
                                   << ""
                                   << "Dbm 输入 9999";
    // The upper row was written before the lower one failed, so its result is still announced
    // alongside the box.
    QTest::newRow("a result, then the error box") << "37"
                                                  << "0"
                                                  << "Dbw 结果 5.01187233627272";
    QTest::newRow("nothing to convert: the box alone") << ""
                                                       << ""
                                                       << "";
    QTest::newRow("not a number: the box alone") << "-"
                                                 << ""
                                                 << "";
  }

  // After a conversion screen readers are shown a notification naming each
  // field it wrote, with its value, while the keyboard stays in its field.
  void conversionsAreAnnounced() {
    QFETCH(QString, dbm);
    QFETCH(QString, watts);
    QFETCH(QString, announced);
    setFields(dbm, watts);
    form->Edt_M_MtoW->setFocus();
    // The announcement widget can outlive the row that made it. Hidden first, it is visible later
    // only if this conversion showed it; before the first announcement there may be none.
    if (auto* earlier = form->findChild<QWidget*>("announcement")) earlier->hide();
    BoxWatcher watcher;
    // Connected after the command: done once the command is.
    QSignalSpy done(form->SpeedButton3, &QAbstractButton::clicked);
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_Return, Qt::ControlModifier);
    // The shortcut has to act as exactly one click on the convert button. Waiting for it ensures
    // that the command has finished before the announcement is read.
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
    // After a row with a box, the focus may come back a little later, so this waits.
    QTRY_COMPARE(QApplication::focusWidget(), form->Edt_M_MtoW);
  }

  void clearEmptiesEveryFieldSilently() {
    for (QLineEdit* e : edits()) e->setText("1");
    BoxWatcher watcher;
    click(form->SpeedButton4);
    // The second click clears fields that are already empty, which must not open a box either.
    click(form->SpeedButton4);
    QTest::qWait(50);
    for (QLineEdit* e : edits()) QVERIFY(e->text().isEmpty());
    QCOMPARE(watcher.seen.size(), 0);
  }

  void speedButtonEdges() {
    SpeedButton* b = form->SpeedButton4;
    const QColor background = form->palette().color(QPalette::Window);
    auto grab = [&] { return b->grab().toImage(); };
    // The hover state is set by hand through the attribute, so the pictures do not depend on where
    // the pointer is.
    b->setAttribute(Qt::WA_UnderMouse, false);
    const QImage idle = grab();
    const int w = idle.width(), h = idle.height();
    const QRgb dark = b->palette().color(QPalette::Dark).rgb();
    const QRgb light = b->palette().color(QPalette::Light).rgb();
    QCOMPARE(idle.pixel(w - 1, h - 1), background.rgb());  // no edge
    QCOMPARE(idle.pixel(0, 0), background.rgb());
    b->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hover = grab();
    // Light at the top left and dark at the bottom right make the button look raised; pressed, the
    // two colours change places.
    QCOMPARE(hover.pixel(w - 1, h - 1), dark);
    QCOMPARE(hover.pixel(0, 0), light);
    b->setDown(true);
    const QImage down = grab();
    // The button belongs to the shared window, so its state is put back before the pressed picture
    // is compared.
    b->setDown(false);
    b->setAttribute(Qt::WA_UnderMouse, false);
    QCOMPARE(down.pixel(0, 0), dark);
    QCOMPARE(down.pixel(w - 1, h - 1), light);
    // Glyph and caption move one pixel right and down.
    const QImage idleInside = idle.copy(2, 2, w - 4, h - 4);
    // For a button of 113 x 25 both pieces are 109 x 21. The idle one takes columns 2 to 110, the
    // pressed one 3 to 111, so the pressed edge in column 112 stays out of the comparison.
    QCOMPARE(down.copy(3, 3, w - 4, h - 4), idleInside);
    // Where the glyph does not cover its square, the button's background shows.
    const int side = velmora::form::kGlyphPixels;
    const int captionWidth = QFontMetrics(b->font()).horizontalAdvance(b->text());
    // The glyph's place comes from the program's own layout function, so this part checks the
    // background and not the position.
    const velmora::form::SpeedButtonPlaces at = velmora::form::PlaceSpeedButton(
        w, h, side, velmora::form::kGlyphCaptionGap, captionWidth, QFontMetrics(b->font()).height(), false);
    const std::vector<bool> covered = velmora::form::GlyphPixels(velmora::form::Glyph::CurvingBack, side);
    int uncovered = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // The mask is stored row by row: pixel (x, y) is at y * side + x.
        if (covered[size_t(y * side + x)]) continue;
        ++uncovered;
        QCOMPARE(idle.pixel(at.glyphLeft + x, at.glyphTop + y), background.rgb());
      }
    }
    // Without a single uncovered pixel the loops would have compared nothing and still passed.
    QVERIFY(uncovered > 0);
  }

  void glyphAndCaptionAreCentredAsOneGroup() {
    const QImage image = form->SpeedButton3->grab().toImage();
    const QColor background = form->palette().color(QPalette::Window);
    // Both bounds start outside the image, so the first differing pixel sets them both. If nothing
    // were drawn, left would remain 113 and the check below would fail.
    int left = image.width(), right = -1;
    // The outermost pixels are skipped because a button under the pointer draws its edges there.
    for (int y = 1; y < image.height() - 1; ++y) {
      for (int x = 1; x < image.width() - 1; ++x) {
        if (image.pixel(x, y) != background.rgb()) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    const int caption = QFontMetrics(form->SpeedButton3->font()).horizontalAdvance("转换");
    // Glyph, gap and caption together: with a caption 22 pixels wide the group takes 42, so it
    // should start at (113 - 42) / 2 = 35.
    const int group = 16 + 4 + caption;
    const int expectedLeft = (113 - group) / 2;
    // Two pixels are allowed because the glyph need not have ink in the first columns of its
    // square.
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
    // Lets change events that are still queued reach the widgets before their colours are read.
    QCoreApplication::processEvents();
    // All colours and pictures are taken while the new palette is in force. The old one is then
    // put back before the first comparison, so a failure does not leave later tests with the wrong
    // colours.
    const QColor background = form->palette().color(form->backgroundRole());
    const QColor linkNow = form->lablogin->palette().color(form->lablogin->foregroundRole());
    const QImage glyph = form->SpeedButton1->GlyphImage(1.0);
    const QImage edit = form->Edt_M_MtoW->grab().toImage();
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
    QCOMPARE(background, base);
    // The field is empty after Reset, so its middle pixel shows plain background.
    QCOMPARE(QColor(edit.pixel(edit.width() / 2, edit.height() / 2)), base);
    QVERIFY2(ContrastRatio(linkNow, background) >= kTextContrast, qPrintable(linkNow.name()));
    // The comparison has to come out as the row says: the exact blue has to stay on a light
    // background and has to give way on a dark one.
    QCOMPARE(linkNow == QColor(0, 0, 255), linkKeepsItsBlue);
    // The link stays a blue.
    QVERIFY(linkNow.blue() > linkNow.red() && linkNow.blue() > linkNow.green());
    // Takes the colour of the last pixel that is not fully transparent and ignores its alpha,
    // since the transparent ones say nothing about the ink.
    QColor ink;
    for (int y = 0; y < glyph.height(); ++y) {
      for (int x = 0; x < glyph.width(); ++x) {
        if (qAlpha(glyph.pixel(x, y))) ink = QColor(glyph.pixel(x, y));
      }
    }
    QVERIFY2(ContrastRatio(ink, background) >= kGraphicContrast, qPrintable(ink.name()));
    // Back under the light palette the link is blue again.
    QCOMPARE(form->lablogin->palette().color(form->lablogin->foregroundRole()), QColor(0, 0, 255));
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
