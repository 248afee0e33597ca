// A field's text and its one history, without a widget, against plain
// strings: edits, recorded edits, undo and redo, and where characters and
// words begin.
#include <QRandomGenerator>
#include <QtTest>

#include "edited_text.h"

using namespace velmora::ui;

// Replays short scripts of edits on an EditedText and compares the text, the last change and the
// undo and redo flags with what each data row expects. Reset gives a text and an empty history;
// Replace and Record then add steps, and Undo and Redo move along them, each returning the change
// it made or nothing. A longer random run keeps its own model, one string and two stacks of
// earlier and undone texts, and checks it after every step. The last tests need no history and ask
// only where characters and words begin and end. The declaration here lets a Selection be a column
// of test data.
Q_DECLARE_METATYPE(EditedText::Selection)

namespace {

// One edit in a row's script: "replace FROM TO WITH", "record NOW", "undo",
// "redo"; the selection before an edit is always (1, 2).
constexpr EditedText::Selection kBefore{1, 2};

// Splits at single spaces, so the text to insert can hold none itself. Missing words count as an
// empty text, and a command that is none of the first three runs as a redo.
std::optional<EditedText::Change> Run(EditedText& text, const QString& command) {
  const QStringList words = command.split(' ');
  if (words[0] == "replace") return text.Replace(words[1].toInt(), words[2].toInt(), words.value(3), kBefore);
  if (words[0] == "record") return text.Record(words.value(1), kBefore);
  if (words[0] == "undo") return text.Undo();
  return text.Redo();
}

}  // namespace

class EditedTextTest : public QObject {
  Q_OBJECT

 private slots:
  // Positions count UTF-16 units, and the selection after an edit is a bare caret behind what came
  // in: "replace 1 4 x" on "12345" puts "x" at 1, so the caret stands at 1 + 1 = 2.
  void editsAreStepsOfOneHistory_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("expected");
    // The last command's change: where, what went, what came, the selection after.
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<EditedText::Selection>("after");
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("canRedo");
    using S = EditedText::Selection;
    QTest::newRow("insert") << "37" << QStringList{"replace 1 1 5"} << "357" << 1 << ""
                            << "5" << S{2, 2} << true << false;
    QTest::newRow("replace a part") << "12345" << QStringList{"replace 1 4 x"} << "1x5" << 1 << "234"
                                    << "x" << S{2, 2} << true << false;
    QTest::newRow("replace the whole text") << "12" << QStringList{"replace 0 2 789"} << "789" << 0 << "12"
                                            << "789" << S{3, 3} << true << false;
    QTest::newRow("range past the end is clamped") << "12" << QStringList{"replace 1 9 x"} << "1x" << 1 << "2"
                                                   << "x" << S{2, 2} << true << false;
    // An undo reports the reverse change: "x" goes and "234" comes back at 1. The selection is the
    // one handed in with the edit, not one worked out from the text.
    QTest::newRow("undo brings back the text and the selection before")
        << "12345" << QStringList{"replace 1 4 x", "undo"} << "12345" << 1 << "x"
        << "234" << kBefore << false << true;
    QTest::newRow("redo") << "12345" << QStringList{"replace 1 4 x", "undo", "redo"} << "1x5" << 1 << "234"
                          << "x" << S{2, 2} << true << false;
    // Only the "7" is undone, which leaves one step on either side, so both flags are true.
    QTest::newRow("each edit is its own step")
        << "" << QStringList{"replace 0 0 3", "replace 1 1 7", "undo"} << "3" << 1 << "7"
        << "" << kBefore << true << true;
    // The undone "2" can't return once "0" has been inserted at the front: a new edit empties the
    // redo side.
    QTest::newRow("an edit after an undo drops what was undone")
        << "1" << QStringList{"replace 1 1 2", "undo", "replace 0 0 0"} << "01" << 0 << ""
        << "0" << S{1, 1} << true << false;
    // A recorded edit brings only the new text, so the change is found by comparison: "3777" and
    // "37577" share "37" in front and "77" behind, which leaves "5" inserted at 2.
    QTest::newRow("recorded: a key typed in the middle") << "3777" << QStringList{"record 37577"} << "37577" << 2 << ""
                                                         << "5" << S{3, 3} << true << false;
    // Which of equal digits went cannot be told: the last, the shortest change.
    QTest::newRow("recorded: one of repeated digits deleted")
        << "3777" << QStringList{"record 377"} << "377" << 3 << "7"
        << "" << S{3, 3} << true << false;
    // "1" in front and "5" behind are shared, so "234" gave way to "99" and the caret ends at 1 +
    // 2 = 3.
    QTest::newRow("recorded: a selection replaced") << "12345" << QStringList{"record 1995"} << "1995" << 1 << "234"
                                                    << "99" << S{3, 3} << true << false;
    QTest::newRow("recorded: all new") << "12" << QStringList{"record 34"} << "34" << 0 << "12"
                                       << "34" << S{2, 2} << true << false;
    // Replace and Record feed the same history: the first undo takes "123" back to "12", the
    // second takes "12" back to "1", and nothing is left to undo.
    QTest::newRow("recorded and undone with the edits around it")
        << "1" << QStringList{"replace 1 1 2", "record 123", "undo", "undo"} << "1" << 1 << "2"
        << "" << kBefore << false << true;
  }

  void editsAreStepsOfOneHistory() {
    QFETCH(QString, start);
    QFETCH(QStringList, script);
    QFETCH(QString, expected);
    QFETCH(int, at);
    QFETCH(QString, removed);
    QFETCH(QString, inserted);
    QFETCH(EditedText::Selection, after);
    QFETCH(bool, canUndo);
    QFETCH(bool, canRedo);
    EditedText text;
    text.Reset(start);
    // Holds only the latest command's change; the earlier ones are merely required to exist.
    std::optional<EditedText::Change> change;
    for (const QString& command : script) {
      change = Run(text, command);
      QVERIFY2(change, qPrintable(command));
    }
    QCOMPARE(text.Text(), expected);
    // No script is empty, and a command without a change has already ended the test, so there is a
    // change to read here.
    QCOMPARE(change->at, at);
    QCOMPARE(change->removed, removed);
    QCOMPARE(change->inserted, inserted);
    QCOMPARE(change->after.anchor, after.anchor);
    QCOMPARE(change->after.caret, after.caret);
    QCOMPARE(text.CanUndo(), canUndo);
    QCOMPARE(text.CanRedo(), canRedo);
  }

  void nothingToDoChangesNothing_data() {
    QTest::addColumn<QStringList>("script");
    QTest::newRow("undo of a new text") << QStringList{"undo"};
    QTest::newRow("redo of a new text") << QStringList{"redo"};
    QTest::newRow("redo after an edit") << QStringList{"replace 0 0 5", "redo"};
    // "37" becomes "537" by the first command, so recording "537" finds no difference and must not
    // add a step.
    QTest::newRow("record of the same text") << QStringList{"replace 0 0 5", "record 537"};
  }

  void nothingToDoChangesNothing() {
    QFETCH(QStringList, script);
    EditedText text;
    text.Reset("37");
    // All commands but the last only prepare the state; the last is the one that must return
    // nothing and leave text and flags alone.
    for (const QString& command : script.first(script.size() - 1)) Run(text, command);
    const QString before = text.Text();
    const bool couldUndo = text.CanUndo(), couldRedo = text.CanRedo();
    QVERIFY(!Run(text, script.last()));
    QCOMPARE(text.Text(), before);
    QCOMPARE(text.CanUndo(), couldUndo);
    QCOMPARE(text.CanRedo(), couldRedo);
  }

  void aNewTextStartsANewHistory() {
    EditedText text;
    text.Reset("1");
    text.Replace(1, 1, "2", kBefore);
    text.Undo();
    text.Replace(0, 0, "3", kBefore);
    // The text is "31" with a step to undo at this point. That step belongs to the old text and
    // must not be reachable from "45".
    text.Reset("45");
    QCOMPARE(text.Text(), "45");
    QVERIFY(!text.CanUndo());
    QVERIFY(!text.CanRedo());
  }

  // Random edits, recorded edits, undos and redos of a text against a list
  // of the texts it had.
  void historyMatchesPlainStrings_data() {
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make every run the same, so a failing row can be repeated.
    for (quint32 seed : {1u, 2u, 3u, 4u}) QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
  }

  void historyMatchesPlainStrings() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // None to three copies of one digit; the empty result turns an edit into a plain deletion.
    auto someDigits = [&] { return QString(random.bounded(0, 4), QChar(u'0' + random.bounded(10))); };
    QString expected = "37.5";
    EditedText text;
    text.Reset(expected);
    // The model of the history: the last entry of each list is the text that the next undo or redo
    // must bring back.
    QStringList undone, redone;
    for (int i = 0; i < 400; ++i) {
      // 0 undoes, 1 redoes, and 2 and 3 both edit, so about half of the steps are edits.
      switch (random.bounded(4)) {
        case 0:
          // With nothing to undo the call must say so, and the text is still compared below.
          QCOMPARE(text.Undo().has_value(), !undone.isEmpty());
          if (!undone.isEmpty()) {
            redone << expected;
            expected = undone.takeLast();
          }
          break;
        case 1:
          QCOMPARE(text.Redo().has_value(), !redone.isEmpty());
          if (!redone.isEmpty()) {
            undone << expected;
            expected = redone.takeLast();
          }
          break;
        default: {
          // The upper bound is exclusive, hence the + 1: an edit may start at the very end, and
          // the range may be empty or reach the end.
          const qsizetype from = random.bounded(expected.size() + 1);
          const qsizetype to = from + random.bounded(expected.size() - from + 1);
          QString changed = expected;
          changed.replace(from, to - from, someDigits());
          const bool recorded = random.bounded(2) == 0;
          // False when an empty range gets no digits, or when digits are replaced by the same
          // ones.
          const bool changes = changed != expected;
          if (recorded) {
            QCOMPARE(text.Record(changed, kBefore).has_value(), changes);
          } else {
            // Cuts the inserted digits back out of the result. With "37.5", range 1 to 3 and "88",
            // the result is "3885"; one character stays behind the range, so 4 - 1 - 1 = 2
            // characters from 1 are "88".
            text.Replace(from, to, changed.mid(from, changed.size() - (expected.size() - to) - from), kBefore);
          }
          // Replace adds a step even if the text comes out the same, while Record adds none then.
          // The model must follow both, or its stacks drift from the real history.
          if (changes || !recorded) {
            undone << expected;
            redone.clear();
          }
          expected = changed;
        }
      }
      QCOMPARE(text.Text(), expected);
      QCOMPARE(text.CanUndo(), !undone.isEmpty());
      QCOMPARE(text.CanRedo(), !redone.isEmpty());
    }
  }

  void charactersAndWordsBeginWhereTheLineEditsDo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("nextCharacter");
    QTest::addColumn<int>("previousCharacter");
    QTest::addColumn<int>("nextWord");
    QTest::addColumn<int>("previousWord");
    // Word starts by UAX #29: "12.5" is one word (a number with its point),
    // spaces and signs between words are not words.
    const QString face = QString::fromUcs4(U"\U0001F600", 1);
    QTest::newRow("inside a number") << "12.5 dBm" << 1 << 2 << 0 << 5 << 0;
    QTest::newRow("before the space") << "12.5 dBm" << 4 << 5 << 3 << 5 << 0;
    // From a word's start, going back leads to the word before it; going forward with no further
    // word leads to the end of the text, 8.
    QTest::newRow("at a word's start") << "12.5 dBm" << 5 << 6 << 4 << 8 << 0;
    QTest::newRow("at the end") << "12.5 dBm" << 8 << 8 << 7 << 8 << 5;
    QTest::newRow("at the start") << "12.5 dBm" << 0 << 1 << 0 << 5 << 0;
    QTest::newRow("a sign between words") << "1 - 2" << 1 << 2 << 0 << 4 << 0;
    // The pair fills positions 1 and 2, so one step goes from 1 to 3. It is no word either, and
    // the next word is the "2" at 3.
    QTest::newRow("before a surrogate pair") << "1" + face + "2" << 1 << 3 << 0 << 3 << 0;
    QTest::newRow("after a surrogate pair") << "1" + face + "2" << 3 << 4 << 1 << 4 << 0;
  }

  void charactersAndWordsBeginWhereTheLineEditsDo() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, nextCharacter);
    QFETCH(int, previousCharacter);
    QFETCH(int, nextWord);
    QFETCH(int, previousWord);
    EditedText edited;
    edited.Reset(text);
    QCOMPARE(edited.NextCharacter(from, 1), nextCharacter);
    QCOMPARE(edited.NextCharacter(from, -1), previousCharacter);
    QCOMPARE(edited.WordStart(from, 1), nextWord);
    QCOMPARE(edited.WordStart(from, -1), previousWord);
  }

  void aWordIsLookedForNearOnly() {
    // One word of digits far longer than the reach: a move by words stops
    // at the reach's end, and so never walks a megabyte.
    const qsizetype reach = EditedText::kSearchReach;
    EditedText edited;
    // Four reaches of text with the start in the middle leave two on each side, so it can't be an
    // end of the text that stops the move.
    edited.Reset(QString(reach * 4, QChar('7')));
    QCOMPARE(edited.WordStart(reach * 2, 1), reach * 3);
    QCOMPARE(edited.WordStart(reach * 2, -1), reach);
  }

  void doubleClickedWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("a number, not the spaces after it") << "37.5   dBm" << 1 << 0 << 4;
    QTest::newRow("the last word") << "37.5 dBm" << 6 << 5 << 8;
    QTest::newRow("its first character") << "37.5 dBm" << 5 << 5 << 8;
  }

  void doubleClickedWords() {
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(int, start);
    QFETCH(int, end);
    EditedText edited;
    edited.Reset(text);
    // The end is exclusive: 0 and 4 enclose "37.5".
    const auto [first, last] = edited.WordAt(at);
    QCOMPARE(first, start);
    QCOMPARE(last, end);
  }
};

// No application object is made, as the tests use neither widgets nor events.
QTEST_APPLESS_MAIN(EditedTextTest)
#include "edited_text_test.moc"
