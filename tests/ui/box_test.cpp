// The converter window's message and error boxes: their size and place,
// a huge message shortened, the ways to close them, and the window after
// them.
#include "window_fixture.h"

using namespace velmora::ui;

class BoxTest : public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { OpenWindow(); }
  void cleanupTestCase() { CloseWindow(); }
  void init() { Reset(); }

  void boxesFitTheScreenAndTheirCaption_data() {
    QTest::addColumn<QString>("watts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortened");
    const QString longText(100000, QChar('7'));
    QTest::newRow("user message") << "-1"
                                  << "Dbw 不能为负数" << false;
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
    std::unique_ptr<QMenu> menu(static_cast<LongLineEdit*>(edit)->EditMenu());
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
};

QTEST_MAIN(BoxTest)
#include "box_test.moc"
