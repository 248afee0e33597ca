// Typing into the converter window: Tab, Enter and Escape, the key filter
// for keys and input methods, Ctrl+Return, the decimal separator, and
// pasting through the field's menu.
#include "window_fixture.h"

using namespace velmora::ui;

// Sends keys, clicks, input-method commits and menu commands to the four edits of one window and
// compares their text, cursor, selection and focus. The window is opened once in initTestCase;
// init clears it and puts the focus in the first edit before each function and each data row. A
// function with a _data partner runs once per row. A failed QCOMPARE or QVERIFY returns at once,
// so tests that change LC_ALL copy what they need, put the locale back and only then compare.
// Otherwise one failure would carry into the tests after it.
class TypingTest : public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { OpenWindow(); }
  void cleanupTestCase() { CloseWindow(); }
  void init() { Reset(); }

  void tabCyclesThroughTheEditsAndSelects() {
    // Every field needs text, since an empty field cannot show that Tab selected its content.
    for (QLineEdit* e : edits()) e->setText("12");
    form->Edt_M_MtoW->setFocus();
    const QList<QLineEdit*> order = edits();
    // edits() lists the fields in the expected Tab order. The index runs 1, 2, 3 and then 4 % 4 =
    // 0, so the fourth Tab has to wrap round to the first field.
    for (int i = 1; i <= 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QLineEdit* expected = order[i % 4];
      QCOMPARE(QApplication::focusWidget(), expected);
      QCOMPARE(expected->selectedText(), QString("12"));
    }
    // The loop ends in the first field, so one step back has to wrap to the last one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form->Edt_M_WtoM);
    // A click enters without selecting.
    QTest::mouseClick(form->Edt_W_WtoM, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form->Edt_W_WtoM);
    // The field still holds "12", so the missing selection comes from the click and not from an
    // empty field.
    QVERIFY(!form->Edt_W_WtoM->hasSelectedText());
  }

  void enterAndEscapeDoNothing() {
    form->Edt_M_MtoW->setText("5");
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_Return);
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_Escape);
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_Enter);
    QVERIFY(form->isVisible());
    QCOMPARE(form->Edt_M_MtoW->text(), QString("5"));
    // "5" is a valid input, so a conversion would have put a result here.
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
    // A row must stream exactly the type its column was declared with, so the enum values are
    // turned into int here and by the casts in the rows.
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("digit") << "1" << int(Qt::Key_7) << none << "7" << 0 << "."
                           << "17";
    // The minus passes even after a digit: the filter judges characters, not whether they form a
    // number. Such text is only refused when it is converted.
    QTest::newRow("minus") << "1" << int(Qt::Key_Minus) << none << "-" << 0 << "."
                           << "1-";
    QTest::newRow("dot") << "1" << int(Qt::Key_Period) << none << "." << 0 << "."
                         << "1.";
    QTest::newRow("keypad digit") << "" << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5" << 0 << "."
                                  << "5";
    QTest::newRow("letter") << "1" << int(Qt::Key_A) << none << "a" << 0 << "."
                            << "1";
    // An exponent cannot be typed, although a result may be shown with one, as in
    // "-2,35431510388986E-19" further down.
    QTest::newRow("e") << "1" << int(Qt::Key_E) << none << "e" << 0 << "."
                       << "1";
    QTest::newRow("space") << "1" << int(Qt::Key_Space) << none << " " << 0 << "."
                           << "1";
    QTest::newRow("plus") << "1" << int(Qt::Key_Plus) << shift << "+" << 0 << "."
                          << "1";
    QTest::newRow("comma") << "1" << int(Qt::Key_Comma) << none << "," << 0 << "."
                           << "1";
    // Unicode counts this character as a digit too, so a test for digits in general would let it
    // through; only the ASCII ones may pass.
    QTest::newRow("fullwidth digit") << "1" << int(Qt::Key_unknown) << none << "５" << 0 << "."
                                     << "1";
    QTest::newRow("backspace") << "12" << int(Qt::Key_Backspace) << none << "\b" << 0 << "."
                               << "1";
    QTest::newRow("ctrl+backspace") << "12" << int(Qt::Key_Backspace) << ctrl << "\b" << 0 << "."
                                    << "12";
    // keyFilter puts "a b" on the clipboard, so a paste would show as "1a b". The shortcut is
    // tried with both texts an event may carry, the letter and the control character.
    QTest::newRow("ctrl+v (Qt Test)") << "1" << int(Qt::Key_V) << ctrl << "v" << 0 << "."
                                      << "1";
    QTest::newRow("ctrl+v (X11)") << "1" << int(Qt::Key_V) << ctrl << "\x16" << 0 << "."
                                  << "1";
    QTest::newRow("ctrl+a then digit") << "12" << int(Qt::Key_A) << ctrl << "a" << 0 << "."
                                       << "12";
    QTest::newRow("ctrl+z") << "12" << int(Qt::Key_Z) << ctrl << "z" << 0 << "."
                            << "12";
    // The pasted text keeps its letters and its space, which the filter drops when they are typed.
    QTest::newRow("shift+insert pastes") << "1" << int(Qt::Key_Insert) << shift << "" << 0 << "."
                                         << "1a b";
    // The cursor stands one character before the end, between "1" and "2", so that Delete has
    // something to its right to remove.
    QTest::newRow("delete, empty text") << "12" << int(Qt::Key_Delete) << none << "" << 1 << "."
                                        << "1";
    QTest::newRow("delete, X11 text") << "12" << int(Qt::Key_Delete) << none << "\x7f" << 1 << "."
                                      << "1";
    QTest::newRow("enter") << "1" << int(Qt::Key_Return) << none << "\r" << 0 << "."
                           << "1";
    QTest::newRow("escape") << "1" << int(Qt::Key_Escape) << none << "\x1b" << 0 << "."
                            << "1";
    // Under a decimal comma the comma passes too, and the dot still does.
    QTest::newRow("comma, comma locale") << "37" << int(Qt::Key_Comma) << none << "," << 0 << ","
                                         << "37,";
    QTest::newRow("dot, comma locale") << "37" << int(Qt::Key_Period) << none << "." << 0 << ","
                                       << "37.";
    QTest::newRow("letter, comma locale") << "37" << int(Qt::Key_A) << none << "a" << 0 << ","
                                          << "37";
    // The key code is unknown here, so the separator has to be recognised by the event's text. It
    // is also a character outside ASCII.
    QTest::newRow("comma, Arabic separator") << "3" << int(Qt::Key_unknown) << none << "٫" << 0 << "٫"
                                             << "3٫";
    QTest::newRow("ctrl+return types nothing") << "37" << int(Qt::Key_Return) << ctrl << "\n"
                                               << 0 << "."
                                               << "37";
    // One event may carry several characters. They are filtered one by one: the "x" is dropped and
    // "1" and "2" stay.
    QTest::newRow("two characters") << "" << int(Qt::Key_unknown) << none << "1x2" << 0 << "."
                                    << "12";
  }

  // Plays each row in all four edits, the two result fields included, since the same filter is
  // expected in each.
  void keyFilter() {
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, cursorBack);
    QFETCH(QString, separator);
    QFETCH(QString, after);
    QApplication::clipboard()->setText("a b");
    // The scope's destructor brings "." back even when a comparison below fails and leaves the
    // function early.
    SeparatorScope scope(*form, separator);
    for (QLineEdit* e : edits()) {
      e->setText(before);
      e->setFocus();
      e->end(false);
      e->cursorBackward(false, cursorBack);
      // The events are built by hand because QTest::keyClick chooses the text itself, while the
      // rows need exact ones such as "\x16" or an empty text with Delete.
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
    // 37 dBm is 10^((37 - 30) / 10) = 5.0118... W, and 5 W is 10 * log10(5) + 30 = 36.9897... dBm.
    // Both rows are converted whichever edit has the keyboard.
    setFields("37", "5");
    auto* e = form->findChild<QLineEdit*>(edit);
    e->setFocus();
    QTest::keyClick(e, Qt::Key(key), Qt::ControlModifier);
    // The result may arrive after keyClick has returned, so the first comparison waits for it.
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
    QTest::newRow("de_DE, both rows") << "de_DE.UTF-8"
                                      << "37,3"
                                      << "0,5"
                                      << "5,37031796370252"
                                      << "26,9897000433602";
    // 0.001 W is exactly 0 dBm on paper. The tiny value expected here is the rounding left by the
    // calculation, and it also shows a decimal comma together with an exponent.
    QTest::newRow("de_DE, small result") << "de_DE.UTF-8"
                                         << "-0,5"
                                         << "0,001"
                                         << "0,000891250938133746"
                                         << "-2,35431510388986E-19";
    QTest::newRow("de_DE, whole numbers") << "de_DE.UTF-8"
                                          << "37"
                                          << "5"
                                          << "5,01187233627272"
                                          << "36,9897000433602";
    QTest::newRow("en_US, dot") << "en_US.UTF-8"
                                << "37.3"
                                << "0.5"
                                << "5.37031796370252"
                                << "26.9897000433602";
  }

  void decimalCommaIsTypedAndShown() {
    QFETCH(QString, locale);
    QFETCH(QString, dbm);
    QFETCH(QString, watts);
    QFETCH(QString, wattOut);
    QFETCH(QString, dbmOut);
    // The variable has to be set before the event is sent, because the window takes up the new
    // separator on that event. The German locale is found through the LOCPATH that OpenWindow
    // sets.
    qputenv("LC_ALL", locale.toUtf8());
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(qApp, &change);
    setFields("", "");
    // Typed key by key, not set, so that the comma has to get through the key filter.
    QTest::keyClicks(form->Edt_M_MtoW, dbm);
    QTest::keyClicks(form->Edt_W_WtoM, watts);
    BoxWatcher watcher;
    click(form->SpeedButton3);
    const QStringList fields{form->Edt_M_MtoW->text(), form->Edt_W_WtoM->text(), form->Edt_W_MtoW->text(),
                             form->Edt_M_WtoM->text()};
    qputenv("LC_ALL", "C");
    QApplication::sendEvent(qApp, &change);
    // A box here would mean that the conversion did not accept the typed separator as part of a
    // number.
    QCOMPARE(watcher.seen.size(), 0);
    QCOMPARE(fields, (QStringList{dbm, watts, wattOut, dbmOut}));
  }

  void inputMethodCommitIsFiltered() {
    QLineEdit* e = form->Edt_W_WtoM;
    e->setText("1");
    e->setFocus();
    e->end(false);
    QInputMethodEvent commit;
    // The fullwidth comma, the letter and the Chinese character are dropped, which leaves "23.4"
    // to go in after the "1".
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
    LongLineEdit* e = form->Edt_M_MtoW;
    const QString text(LongLineEdit::kLongTextCharacters + 10, QChar('7'));
    e->setText(text);
    e->setFocus();
    e->end(false);
    // Makes sure that the field is in its long-text state; otherwise the commit would only try the
    // ordinary path again.
    QVERIFY(e->HoldsLongText());
    QInputMethodEvent commit;
    commit.setCommitString("5a6");
    QApplication::sendEvent(e, &commit);
    QCOMPARE(e->text(), text + "56");
    // The cursor moves by the two characters that were kept, not by the three that were committed.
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
    // The menu has to be open by the time sendEvent returns, since it is looked up as the active
    // popup straight away.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* paste = MenuCommand(*menu, "&Paste");
    QVERIFY(paste);
    paste->trigger();
    // Triggering the action from code does not close the menu, and an open popup would take the
    // input of later tests.
    menu->close();
    QCOMPARE(e->text(), QString("1abc ,+"));
  }

  void separatorFollowsTheLocale() {
    qputenv("LC_ALL", "de_DE.UTF-8");
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(qApp, &change);
    // Kept in a variable so that the locale is back before anything can fail.
    const bool comma = form->DecimalSeparatorInUse().Text() == ",";
    qputenv("LC_ALL", "C");
    QApplication::sendEvent(qApp, &change);
    // Removed only after the event, so that the window has read "C" and its dot, not whatever the
    // surrounding environment names.
    qunsetenv("LC_ALL");
    QVERIFY(comma);
    QCOMPARE(form->DecimalSeparatorInUse().Text(), std::string_view("."));
  }
};

QTEST_MAIN(TypingTest)
#include "typing_test.moc"
