/*
 * Holds a string and two stacks of steps that lead back and forward through its edits. Replace
 * makes an edit and Record derives one by comparing texts; both push a step and drop whatever
 * could be redone. Undo and Redo move a step between the stacks, storing the side that is
 * currently not in the text. Steps hold bare offsets, so each one fits only the text as its
 * neighbour on the stack left it.
 */
#include "edited_text.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace velmora::ui {

void EditedText::Reset(const QString& text) {
  text_ = text;
  undo_.clear();
  redo_.clear();
}

EditedText::Change EditedText::Replace(qsizetype from, qsizetype to, const QString& with, Selection before) {
  from = std::clamp<qsizetype>(from, 0, text_.size());
  // A `to` below `from` becomes `from`, which makes the call a plain insertion.
  to = std::clamp<qsizetype>(to, from, text_.size());
  Step step{from, text_.mid(from, to - from), with.size(), QString(), before};
  if (to - from == text_.size()) {
    text_ = with;  // the whole text: nothing to copy
  } else {
    text_.replace(from, to - from, with);
  }
  // Copies `removed` out of the step, so this has to come before the step is moved onto the stack.
  Change change{from, step.removed, with, {from + with.size(), from + with.size()}};
  undo_.push_back(std::move(step));
  redo_.clear();
  return change;
}

std::optional<EditedText::Change> EditedText::Record(const QString& now, Selection before) {
  const qsizetype common = std::min(text_.size(), now.size());
  qsizetype head = 0;
  while (head < common && text_[head] == now[head]) ++head;
  if (head == text_.size() && head == now.size()) return std::nullopt;
  // The tail may not reach into the head, or repeated characters would be counted twice: from "11"
  // to "111" the head is 2, the tail is held at 0, and one "1" is inserted at 2.
  qsizetype tail = 0;
  while (tail < common - head && text_[text_.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
  const qsizetype inserted = now.size() - head - tail;
  Step step{head, text_.mid(head, text_.size() - head - tail), inserted, QString(), before};
  text_ = now;
  Change change{head, step.removed, now.mid(head, inserted), {head + inserted, head + inserted}};
  undo_.push_back(std::move(step));
  redo_.clear();
  return change;
}

std::optional<EditedText::Change> EditedText::Undo() {
  if (undo_.empty()) return std::nullopt;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  // The next line takes these characters out of the text, so they are saved first for Redo.
  step.inserted = text_.mid(step.at, step.insertedLength);
  text_.replace(step.at, step.insertedLength, step.removed);
  Change change{step.at, step.inserted, step.removed, step.before};
  redo_.push_back(std::move(step));
  return change;
}

std::optional<EditedText::Change> EditedText::Redo() {
  if (redo_.empty()) return std::nullopt;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  text_.replace(step.at, step.removed.size(), step.inserted);
  const qsizetype end = step.at + step.insertedLength;
  Change change{step.at, step.removed, std::move(step.inserted), {end, end}};
  // A moved-from string has no promised value, so it is emptied explicitly; the characters are in
  // the text again.
  step.inserted = QString();
  undo_.push_back(std::move(step));
  return change;
}

qsizetype EditedText::NextCharacter(qsizetype from, int direction) const {
  const qsizetype size = text_.size();
  qsizetype to = std::clamp<qsizetype>(from + direction, 0, size);
  // Landing inside a surrogate pair takes one more step the same way: with a pair at 3 and 4,
  // going on from 3 passes 4 and gives 5.
  if (to > 0 && to < size && text_[to - 1].isHighSurrogate() && text_[to].isLowSurrogate()) to += direction;
  return to;
}

qsizetype EditedText::WordStart(qsizetype from, int direction) const {
  // The finder sees at most 1024 characters, however long the text is; its positions count from
  // `start`.
  const qsizetype start = std::max<qsizetype>(0, from - kSearchReach);
  const qsizetype end = std::min(text_.size(), from + kSearchReach);
  const QStringView near = QStringView(text_).mid(start, end - start);
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, near.data(), near.size());
  words.setPosition(from - start);
  while (true) {
    const qsizetype at = direction > 0 ? words.toNextBoundary() : words.toPreviousBoundary();
    if (at < 0) return direction > 0 ? end : start;
    if (words.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)) return start + at;
    if (direction > 0 && at == near.size()) return start + at;
    if (direction < 0 && at == 0) return start;
  }
}

std::pair<qsizetype, qsizetype> EditedText::WordAt(qsizetype at) const {
  qsizetype end = WordStart(at, 1);
  while (end > at && text_[end - 1].isSpace()) --end;
  // Searching back from one past `at` lets a word's first character find its own word. In "12 34"
  // with `at` 3, the search from 4 gives 3.
  return {WordStart(std::min(at + 1, text_.size()), -1), end};
}

}  // namespace velmora::ui
