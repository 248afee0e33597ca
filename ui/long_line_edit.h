// The window's text field: a single-line edit with a plain 1-pixel line
// border, on the palette's background for text, that stays quick with a pasted
// megabyte in it.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>
#include <functional>
#include <memory>

#include "edited_text.h"

class QMenu;

namespace velmora::ui {

// The line edit lays its whole text out again on every change and every
// paint, and keeps an undo step per character: a pasted megabyte costs
// seconds per key and hundreds of megabytes of history. Past
// kLongTextCharacters the field therefore still holds the whole text but
// edits and draws it itself: the line edit shows nothing of it (its layout
// stays empty), and only the caret's neighbourhood is measured and drawn.
// Shorter texts are edited and drawn by the line edit as always. Either
// way, every change is one step of the field's one history (EditedText).
class LongLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  // A few pages of digits: far beyond any number typed by hand, and short
  // enough that the line edit lays it out in about a millisecond (a pasted
  // megabyte took some 300).
  static constexpr qsizetype kLongTextCharacters = 4096;

  explicit LongLineEdit(QWidget* parent);

  // True while the field edits and draws its text itself.
  bool HoldsLongText() const { return echoMode() == QLineEdit::NoEcho; }
  // Changes with every change of the text, so that what is worked out from a
  // text can be kept until the text changes.
  quint64 TextRevision() const { return revision_; }

  // The characters from `from` to `to` become `with`, with the caret after
  // them: how pasting, dropping, input methods and screen readers change
  // the text, undoably.
  void ReplaceRange(qsizetype from, qsizetype to, const QString& with);
  // The selection, or nothing at the caret, becomes `with`.
  void ReplaceSelection(const QString& with);
  // The selection, if any, into the clipboard or the X11 selection.
  void CopySelection(QClipboard::Mode mode) const;
  void Cut();
  void Paste(QClipboard::Mode mode);
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // The field's context menu; its commands go through the functions above.
  QMenu* EditMenu();

  // The line edit's own edits would bypass the field's one history (and a
  // long text): its commands are the ones above.
  void undo() = delete;
  void redo() = delete;
  void cut() = delete;
  void copy() const = delete;
  void paste() = delete;
  void insert(const QString&) = delete;

  // In the field's coordinates: the box of the character at `position` (an
  // empty box when it is out of sight), and the caret position nearest to `point`.
  QRectF CharacterBox(qsizetype position) const;
  qsizetype PositionAt(QPointF point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // What the field draws of a long text: the line laid out from position
  // `from`, its first character's left edge at `left`.
  struct Shown {
    qsizetype from;
    QTextLine line;
    qreal left;
    // Where the caret at `position` is drawn.
    qreal X(qsizetype position) const;
  };

  QRect TextArea() const;
  const QTextLayout& LaidOut(qsizetype from, const QString& part) const;
  Shown ShownPart() const;
  void PaintAroundCaret();
  // Every change of the text: `edit` changes the history's text, which the
  // line edit then holds, and screen readers hear of it.
  void ChangeText(const std::function<EditedText::Change()>& edit);
  void TellScreenReaders(const EditedText::Change& change);
  void ShowLongText(bool on);
  void Select(qsizetype anchor, qsizetype caret);
  qsizetype Anchor() const;
  void DeleteSelectionOr(qsizetype to);
  bool LongTextKey(QKeyEvent* event);
  bool WouldBeLong(const QString& inserted) const;

  EditedText text_;
  quint64 revision_ = 0;
  // Set while this field changes its own text.
  bool applying_ = false;
  // Set by the line edit's own edits, just before their text change.
  bool edited_ = false;
  EditedText::Selection selected_;
  qsizetype dragAnchor_ = -1;
  mutable std::unique_ptr<QTextLayout> shownLayout_;
  mutable qsizetype shownFrom_ = -1;
  // Where the caret of a long text was last drawn (nowhere yet: -1).
  struct {
    qsizetype position = -1;
    qreal x = 0;
  } drawnAt_;
};

}  // namespace velmora::ui
