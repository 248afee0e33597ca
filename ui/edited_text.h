// A field's text and its edit history, without a widget: every change, of a
// short text or of a pasted megabyte, is one step of one history, and a step
// keeps only what it replaced (the replacement is in the text until the step
// is undone).
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::ui {

class EditedText {
 public:
  // Where the selection's fixed end and the caret are (equal: no selection).
  struct Selection {
    qsizetype anchor = 0, caret = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
  };
  // What one change did: at `at`, `removed` became `inserted`, and the
  // selection to show afterwards.
  struct Change {
    qsizetype at = 0;
    QString removed, inserted;
    Selection after;
  };

  // Words and characters are looked for this far either side of a position
  // only: many times what the widest field shows of the narrowest digits.
  static constexpr qsizetype kSearchReach = 512;

  const QString& Text() const { return text_; }
  qsizetype Size() const { return text_.size(); }

  // A text set from outside: a new history.
  void Reset(const QString& text);
  // The characters from `from` to `to` become `with`, the caret after them.
  // The text changes in place: let go of any other reference to it first, or
  // a long text is copied whole.
  Change Replace(qsizetype from, qsizetype to, const QString& with, Selection before);
  // The text became `now` by an edit made elsewhere: recorded as the change
  // from the first to the last character that differ.
  std::optional<Change> Record(const QString& now, Selection before);
  std::optional<Change> Undo();
  std::optional<Change> Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // The position one character on (direction 1) or back (-1) from `from`: a
  // surrogate pair is one character.
  qsizetype NextCharacter(qsizetype from, int direction) const;
  // The next or previous start of a word, as the line edit moves by words.
  qsizetype WordStart(qsizetype from, int direction) const;
  // The word at `at` without the spaces after it, as a double click selects
  // it: its start and end.
  std::pair<qsizetype, qsizetype> WordAt(qsizetype at) const;

 private:
  struct Step {
    qsizetype at;
    QString removed;
    qsizetype insertedLength;
    // Kept while the step is undone only: until then it is in the text.
    QString inserted;
    Selection before;
  };
  QString text_;
  std::vector<Step> undo_, redo_;
};

}  // namespace velmora::ui
