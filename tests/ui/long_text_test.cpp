// The field with a long text, on its own (no window, no key filter): edits
// by keys, mouse, menu, drops and history against plain strings, and where
// a click puts the caret.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

#include "edit_menu.h"
#include "long_line_edit.h"
#include "waits.h"

using namespace velmora::ui;

// Drives one LongLineEdit in a bare window through scripted and random edits, and compares its
// text and caret with the same edits done on plain strings. Up to kLongTextCharacters the line
// edit does the editing and drawing; beyond that the field takes over, which HoldsLongText
// reports. Many rows cross that border in one direction or both, since the history has to run on
// across it. The last test turns a point into a position and back by way of what is drawn. The
// field is reused, so it is emptied and given the focus before each row.
class LongTextTest : public QObject {
  Q_OBJECT

 private:
  QWidget window;
  LongLineEdit* field = nullptr;

 private slots:
  void initTestCase() {
    // The window is the parent and so owns the field; nothing here deletes it.
    field = new LongLineEdit(&window);
    // The dBm input's place and size; as in the window, no length limit.
    field->setGeometry(8, 8, 153, 19);
    // A line edit by default cuts its text at 32767 characters, which would shorten a long paste.
    field->setMaxLength(std::numeric_limits<int>::max());
    window.resize(169, 35);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, kWindowWaitMs));
  }
  void init() {
    field->setText(QString());
    field->setFocus();
  }

  void longTextsAreEditedWhole_data() {
    // A pasted text past the length the line edit is left to lay out.
    const QString pasted = QString(LongLineEdit::kLongTextCharacters + 1000, QChar('7')) + " 12 34";
    const qsizetype n = pasted.size();
    // Ending in a character outside the BMP: a surrogate pair, never split.
    const QString face = QString::fromUcs4(U"\U0001F600", 1);
    // The six characters of the tail give way to a space, "1" and the two halves of the pair, so
    // "1" stands at m - 3 and the pair at m - 2.
    const QString pair = pasted.left(n - 6) + " 1" + face;
    const qsizetype m = pair.size();
    QTest::addColumn<QString>("pasted");
    // Positions count UTF-16 units. The last column is false when the script ends with a text
    // short enough for the line edit.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("drawnByTheField");
    QTest::newRow("paste") << pasted << "37" << QStringList{"paste"} << "37" + pasted << int(n + 2) << true;
    QTest::newRow("digit at the end") << pasted << "" << QStringList{"paste", "5"} << pasted + "5" << int(n + 1)
                                      << true;
    QTest::newRow("backspace") << pasted << "" << QStringList{"paste", "Backspace"} << pasted.chopped(1) << int(n - 1)
                               << true;
    QTest::newRow("home, delete") << pasted << "" << QStringList{"paste", "Home", "Del"} << pasted.mid(1) << 0 << true;
    // Two steps from the end lead to n - 2, in front of "34"; the typed digit moves the caret on
    // to n - 1.
    QTest::newRow("left twice, digit") << pasted << "" << QStringList{"paste", "Left", "Left", "5"}
                                       << pasted.left(n - 2) + "5" + pasted.right(2) << int(n - 1) << true;
    QTest::newRow("word left, digit") << pasted << "" << QStringList{"paste", "Ctrl+Left", "9"}
                                      << pasted.left(n - 2) + "9" + pasted.right(2) << int(n - 1) << true;
    QTest::newRow("shift+home, delete: short again")
        << pasted << "" << QStringList{"paste", "Shift+Home", "Del"} << "" << 0 << false;
    QTest::newRow("shift+left, digit replaces") << pasted << "" << QStringList{"paste", "Shift+Left", "Shift+Left", "5"}
                                                << pasted.left(n - 2) + "5" << int(n - 1) << true;
    // The drop lands at the field's centre, right of the two digits "37", so the text goes in
    // behind them.
    QTest::newRow("dropped") << pasted << "37" << QStringList{"drop"} << "37" + pasted << int(n + 2) << true;
    QTest::newRow("paste, undo") << pasted << "37" << QStringList{"paste", "menu:&Undo"} << "37" << 2 << false;
    QTest::newRow("paste, undo, redo") << pasted << "37" << QStringList{"paste", "menu:&Undo", "menu:&Redo"}
                                       << "37" + pasted << int(n + 2) << true;
    QTest::newRow("typed after the paste, undone key by key")
        << pasted << "" << QStringList{"paste", "5", "6", "menu:&Undo", "menu:&Undo"} << pasted << int(n) << true;
    // Undo also restores the selection: Shift+Home had left the caret at 0 with everything
    // selected, so 0 is expected, not the end.
    QTest::newRow("delete all, undo") << pasted << "" << QStringList{"paste", "Shift+Home", "Del", "menu:&Undo"}
                                      << pasted << 0 << true;
    // The line edit's own steps on the short text come first, then the field's.
    QTest::newRow("delete all, type, undo twice")
        << pasted << "" << QStringList{"paste", "Shift+Home", "Del", "1", "menu:&Undo", "menu:&Undo"} << pasted << 0
        << true;
    // The character at n - 4 is the "2" of "12". The word from n - 5 up to n - 3 is replaced by
    // "9", the three characters " 34" stay, and the caret ends at n - 4.
    QTest::newRow("double-click selects a word, a digit replaces it")
        << pasted << "" << QStringList{"paste", "dblclick:-4", "9"} << pasted.left(n - 5) + "9" + pasted.right(3)
        << int(n - 4) << true;
    QTest::newRow("surrogate pair: backspace removes it whole")
        << pair << "" << QStringList{"paste", "Backspace"} << pair.left(m - 2) << int(m - 2) << true;
    // The first step passes both halves of the pair, to m - 2, and the second passes the "1", to m
    // - 3. Stepping by single units would put the digit inside the pair.
    QTest::newRow("surrogate pair: left steps over it whole")
        << pair << "" << QStringList{"paste", "Left", "Left", "5"} << pair.left(m - 3) + "5" + pair.right(3)
        << int(m - 2) << true;
    QTest::newRow("surrogate pair: delete removes it whole")
        << pair << "" << QStringList{"paste", "Left", "Del"} << pair.left(m - 2) << int(m - 2) << true;
    QTest::newRow("cut all through the menu")
        << pasted << "" << QStringList{"paste", "menu:Select All", "menu:Cu&t"} << "" << 0 << false;
    // Short texts, which the line edit edits, share the one history: a step
    // per change, whoever made it.
    QTest::newRow("short: typed keys undone one at a time")
        << pasted << "" << QStringList{"3", "7", "Ctrl+Z"} << "3" << 1 << false;
    QTest::newRow("short: undone and redone")
        << pasted << "" << QStringList{"3", "7", "menu:&Undo", "Ctrl+Shift+Z"} << "37" << 2 << false;
    // The final "9" shows that the selection is back: it replaces all of "37". With a bare caret
    // it would be added to the digits.
    QTest::newRow("short: a replaced selection comes back selected")
        << pasted << "37" << QStringList{"Shift+Home", "5", "menu:&Undo", "9"} << "9" << 1 << false;
    // Exactly at the limit a text still counts as short; one more character makes it long.
    const QString limit(LongLineEdit::kLongTextCharacters, QChar('7'));
    QTest::newRow("short: one key makes it long, undo makes it short")
        << pasted << limit << QStringList{"5", "menu:&Undo"} << limit << int(limit.size()) << false;
    QTest::newRow("short: typed before a paste, both undone")
        << pasted << "" << QStringList{"3", "paste", "menu:&Undo", "menu:&Undo"} << "" << 0 << false;
  }

  void longTextsAreEditedWhole() {
    QFETCH(QString, pasted);
    QFETCH(QString, start);
    QFETCH(QStringList, actions);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    QFETCH(bool, drawnByTheField);
    LongLineEdit* edit = field;
    edit->setText(start);
    edit->setFocus();
    // Puts the caret at the end without selecting, where the rows expect typing and pasting to
    // begin.
    edit->end(false);
    QGuiApplication::clipboard()->setText(pasted);
    for (const QString& action : actions) {
      if (action == "paste") {
        // Pastes by keyboard, with Shift+Insert, so the whole way from the key to the text is
        // covered.
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
      } else if (action == "drop") {
        QMimeData data;
        data.setText(pasted);
        QDropEvent drop(edit->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        // Straight to the field: the application hands drops only to the
        // target of a drag in progress.
        static_cast<QObject*>(edit)->event(&drop);
      } else if (action.startsWith("im:")) {
        QInputMethodEvent commit;
        commit.setCommitString(action.mid(3));
        QApplication::sendEvent(edit, &commit);
      } else if (action.startsWith("dblclick:")) {
        // On the character this far from the end of the text.
        const QRectF box = edit->CharacterBox(edit->text().size() + action.mid(9).toInt());
        // An empty box means that there is no drawn character to click on.
        QVERIFY2(!box.isEmpty(), qPrintable(action));
        QTest::mouseDClick(edit, Qt::LeftButton, {}, box.center().toPoint());
      } else if (action.startsWith("menu:")) {
        // The caller owns the menu. A new one is made for each action, so what is enabled reflects
        // the state at that moment.
        std::unique_ptr<QMenu> menu(edit->EditMenu());
        QAction* command = MenuCommand(*menu, action.mid(5));
        // A missing or disabled command fails the row instead of being passed over.
        QVERIFY2(command && command->isEnabled(), qPrintable(action));
        command->trigger();
      } else {
        // Anything else is read as one key with its modifiers, so "5", "Home" and "Ctrl+Shift+Z"
        // all pass through here.
        const QKeyCombination key = QKeySequence::fromString(action)[0];
        QTest::keyClick(edit, key.key(), key.keyboardModifiers());
      }
    }
    // The sizes are compared first, so a wrong length is reported as two numbers and not as two
    // very long texts.
    QCOMPARE(edit->text().size(), expected.size());
    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->cursorPosition(), caret);
    QCOMPARE(edit->HoldsLongText(), drawnByTheField);
  }

  void longTextHistoryMatchesPlainStrings_data() {
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 2") << 2u;
    QTest::newRow("seed 3") << 3u;
  }

  // Random replacements, undos and redos of a long text, against the same
  // steps on plain strings: the text after each step, and the caret after
  // each replacement.
  void longTextHistoryMatchesPlainStrings() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const qsizetype limit = LongLineEdit::kLongTextCharacters;
    // 2000 characters beyond the limit leave room for deletions while the text stays long.
    QString text(limit + 2000, QChar('1'));
    QStringList undone, redone;  // earlier texts, and texts undone
    LongLineEdit* edit = field;
    edit->setText(text);
    QVERIFY(edit->HoldsLongText());
    for (int step = 0; step < 300; ++step) {
      // 0 undoes, 1 redoes, 2 and 3 replace. Undo and redo with nothing left must change nothing,
      // which the comparison at the end of the step shows.
      const int kind = random.bounded(4);
      if (kind == 0) {
        edit->Undo();
        if (!undone.isEmpty()) {
          redone << text;
          text = undone.takeLast();
        }
      } else if (kind == 1) {
        edit->Redo();
        if (!redone.isEmpty()) {
          undone << text;
          text = redone.takeLast();
        }
      } else {
        // The text stays long: at most what it has beyond the limit goes.
        const qsizetype from = random.bounded(int(text.size() + 1));
        // At least limit + 1 characters have to remain. From limit + 2000 at most 2000 - 1 = 1999
        // may go, and fewer near the end of the text; the outer + 1 makes that largest number
        // possible.
        const qsizetype removed =
            random.bounded(int(std::min<qsizetype>(text.size() - from, text.size() - limit - 1) + 1));
        // None to five digits, so a replacement may be a plain deletion or change nothing at all.
        const QString with = QString::number(random.generate()).left(random.bounded(6));
        // Each replacement counts as one step, even one that leaves the text as it was; the field
        // has to count alike, or later undos no longer match.
        undone << text;
        redone.clear();
        text.replace(from, removed, with);
        edit->ReplaceRange(from, from + removed, with);
        QCOMPARE(edit->cursorPosition(), int(from + with.size()));
      }
      QVERIFY(edit->HoldsLongText());
      QCOMPARE(edit->text().size(), text.size());
      QCOMPARE(edit->text(), text);
    }
  }

  void clickInALongTextPlacesTheCaretThere() {
    const QString pasted(LongLineEdit::kLongTextCharacters * 2, QChar('7'));
    LongLineEdit* edit = field;
    edit->setText(pasted);
    QVERIFY(edit->HoldsLongText());
    // Paints at once, not at the event loop's next turn, so the click meets the field as it is
    // drawn with the caret at the end.
    edit->repaint();
    // The caret at the end is drawn at the right edge; all digits are
    // equally wide.
    const QRect area = edit->contentsRect().marginsRemoved(edit->textMargins());
    const qreal digit = QFontMetricsF(edit->font()).horizontalAdvance('7');
    const QPoint click(area.left() + area.width() / 3, area.center().y());
    // Counts digits back from the right edge: with digits 10 pixels wide, a click 100 pixels left
    // of the edge lies 10 characters before the end.
    const int expected = int(pasted.size() - std::lround((area.right() - click.x()) / digit));
    QTest::mouseClick(edit, Qt::LeftButton, {}, click);
    // One position of leeway, as the click may fall on either half of a digit and the caret may
    // not stand exactly at the edge.
    QVERIFY2(qAbs(edit->cursorPosition() - expected) <= 1, qPrintable(QString::number(edit->cursorPosition())));
    const QRectF box = edit->CharacterBox(edit->cursorPosition());
    QVERIFY2(qAbs(box.left() - click.x()) <= digit, qPrintable(QDebug::toString(box)));
    // The centre of a character's box must lead back to that character's position, so PositionAt
    // and CharacterBox have to agree on the same layout.
    QCOMPARE(edit->PositionAt(box.center()), edit->cursorPosition());
  }
};

QTEST_MAIN(LongTextTest)
#include "long_text_test.moc"
