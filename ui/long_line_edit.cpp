#include "long_line_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleHints>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

namespace velmora::ui {

namespace {

// Characters drawn and measured on each side of the caret: as far as
// words are looked for.
constexpr qsizetype kDrawnAroundCaret = EditedText::kSearchReach;

// While it lives, the line edit's own accessibility events of the kinds
// given about `field` are held back: for a long text each text event would
// carry all of it, twice per key (the text let go of, then the text set), and
// the field tells screen readers of the change itself, once. Every other
// event goes on as usual.
class QuietEvents {
 public:
  QuietEvents(const QObject* field, std::initializer_list<QAccessible::Event> kinds) {
    field_ = field;
    kinds_ = kinds;
    previous_ = QAccessible::installUpdateHandler(&Deliver);
  }
  ~QuietEvents() {
    QAccessible::installUpdateHandler(previous_);
    field_ = nullptr;
  }
  QuietEvents(const QuietEvents&) = delete;
  QuietEvents& operator=(const QuietEvents&) = delete;

 private:
  static void Deliver(QAccessibleEvent* event) {
    if (event->object() == field_ && std::find(kinds_.begin(), kinds_.end(), event->type()) != kinds_.end()) return;
    if (previous_) {
      previous_(event);
      return;
    }
    // The toolkit delivers an event itself while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&Deliver);
  }
  static inline const QObject* field_ = nullptr;
  static inline std::vector<QAccessible::Event> kinds_;
  static inline QAccessible::UpdateHandler previous_ = nullptr;
};

constexpr std::initializer_list<QAccessible::Event> kTextEvents = {
    QAccessible::TextInserted, QAccessible::TextRemoved, QAccessible::TextUpdated, QAccessible::TextCaretMoved};

}  // namespace

LongLineEdit::LongLineEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setTextMargins(2, 1, 2, 1);
  connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
  connect(this, &QLineEdit::textChanged, this, [this] {
    ++revision_;
    if (applying_) return;
    if (edited_) {
      // The line edit's own edit of an ordinary text (a key, an input
      // method, a drop): one more step of the history.
      text_.Record(text(), selected_);
    } else {
      // A text set by the program starts a new history.
      text_.Reset(text());
      drawnAt_ = {};
    }
    edited_ = false;
    // Typed or set past the limit.
    ShowLongText(text().size() > kLongTextCharacters);
  });
  // The selection before each change, which its undoing brings back.
  auto remember = [this] {
    if (!applying_) selected_ = {Anchor(), cursorPosition()};
  };
  connect(this, &QLineEdit::cursorPositionChanged, this, remember);
  connect(this, &QLineEdit::selectionChanged, this, remember);
}

void LongLineEdit::paintEvent(QPaintEvent* event) {
  if (HoldsLongText()) {
    PaintAroundCaret();
  } else {
    QLineEdit::paintEvent(event);
  }
  // Four filled bands one pixel wide rather than a cosmetic pen: at a
  // fractional scale a band always covers at least one device pixel, where
  // a hairline on the widget's edge can fall between two and vanish.
  QPainter p(this);
  const QColor line = palette().color(QPalette::WindowText);
  const qreal w = width(), h = height();
  p.fillRect(QRectF(0, 0, w, 1), line);
  p.fillRect(QRectF(0, h - 1, w, 1), line);
  p.fillRect(QRectF(0, 0, 1, h), line);
  p.fillRect(QRectF(w - 1, 0, 1, h), line);
}

// Where the text is drawn: inside the border and the margins.
QRect LongLineEdit::TextArea() const { return contentsRect().marginsRemoved(textMargins()); }

// The part of a long text around the caret, laid out once for as long as
// it stays the same: the caret's blink and the caret's moves within it
// repaint without measuring the text again. With a 10 MB text the field
// then idles at what a two-digit one costs (0.20 % of a core under Xvfb,
// 4 clock ticks in 20 s either way), where measuring on each blink cost
// 0.25 %.
const QTextLayout& LongLineEdit::LaidOut(qsizetype from, const QString& part) const {
  if (!shownLayout_ || shownFrom_ != from || shownLayout_->text() != part || shownLayout_->font() != font()) {
    shownLayout_ = std::make_unique<QTextLayout>(part, font());
    shownLayout_->setCacheEnabled(true);
    shownLayout_->beginLayout();
    shownLayout_->createLine();
    shownLayout_->endLayout();
    shownFrom_ = from;
  }
  return *shownLayout_;
}

qreal LongLineEdit::Shown::X(qsizetype position) const {
  return left + line.cursorToX(int(std::clamp<qsizetype>(position - from, 0, line.textLength())));
}

// The text stays where it was last drawn, as the line edit keeps it, and
// scrolls only as far as it takes to keep the caret in view.
LongLineEdit::Shown LongLineEdit::ShownPart() const {
  const QString& whole = text_.Text();
  const qsizetype caret = cursorPosition();
  const qsizetype from = std::max<qsizetype>(0, caret - kDrawnAroundCaret);
  const qsizetype to = std::min(whole.size(), caret + kDrawnAroundCaret);
  Shown shown{from, LaidOut(from, whole.mid(from, to - from)).lineAt(0), 0};
  const QRect area = TextArea();
  const qreal caretX = shown.X(caret);
  qreal left;
  if (drawnAt_.position >= from && drawnAt_.position <= to) {
    left = drawnAt_.x - shown.X(drawnAt_.position);
  } else {
    // A new text, or far from where the text was: from its start, or with
    // the caret at the right edge when there is more before it.
    left = area.left() - std::max<qreal>(0, caretX - area.width() + 1);
  }
  // The caret is one pixel wide.
  left -= std::max<qreal>(0, left + caretX - area.right());
  left += std::max<qreal>(0, area.left() - (left + caretX));
  shown.left = left;
  return shown;
}

void LongLineEdit::PaintAroundCaret() {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Base));
  const Shown shown = ShownPart();
  const QRect area = TextArea();
  p.setClipRect(area);
  QList<QTextLayout::FormatRange> selected;
  if (hasSelectedText()) {
    const qreal x0 = shown.X(selectionStart()), x1 = shown.X(selectionEnd());
    p.fillRect(QRectF(x0, area.top(), x1 - x0, area.height()), pal.color(QPalette::Highlight));
    const qsizetype start = std::max(selectionStart() - shown.from, qsizetype(0));
    const qsizetype end = std::min(selectionEnd() - shown.from, qsizetype(shown.line.textLength()));
    if (end > start) {
      QTextLayout::FormatRange range;
      range.start = int(start);
      range.length = int(end - start);
      range.format.setForeground(pal.color(QPalette::HighlightedText));
      selected << range;
    }
  }
  // Centred as the line edit centres its own text, so that the text does
  // not move when it grows past the limit.
  const int top = area.top() + (area.height() - QFontMetrics(font()).height() + 1) / 2;
  p.setPen(pal.color(QPalette::Text));
  shownLayout_->draw(&p, QPointF(shown.left, top), selected);
  const qreal caretX = shown.X(cursorPosition());
  if (hasFocus()) p.fillRect(QRectF(caretX, area.top(), 1, area.height()), pal.color(QPalette::Text));
  drawnAt_ = {cursorPosition(), caretX};
}

QRectF LongLineEdit::CharacterBox(qsizetype position) const {
  const QString& whole = text_.Text();
  if (position < 0 || position >= whole.size()) return {};
  const QFontMetricsF metrics(font());
  const QRect area = TextArea();
  qreal left;
  if (HoldsLongText()) {
    const Shown shown = ShownPart();
    if (position < shown.from || position >= shown.from + shown.line.textLength()) return {};
    left = shown.X(position);
  } else {
    // Measured from the caret, whose place the line edit reports: the
    // rectangle it gives (for input methods) is wider than the caret line
    // and reaches as far either side of it.
    const qsizetype caret = cursorPosition();
    const qreal caretX = QRectF(cursorRect()).center().x();
    const qreal apart = metrics.horizontalAdvance(whole.mid(std::min(caret, position), std::abs(position - caret)));
    left = position < caret ? caretX - apart : caretX + apart;
  }
  return {left, qreal(area.top()), metrics.horizontalAdvance(whole.at(position)), metrics.height()};
}

qsizetype LongLineEdit::PositionAt(QPointF point) const {
  // The line edit does not change when asked where a point falls.
  if (!HoldsLongText()) return const_cast<LongLineEdit*>(this)->cursorPositionAt(point.toPoint());
  const Shown shown = ShownPart();
  return shown.from + shown.line.xToCursor(point.x() - shown.left);
}

bool LongLineEdit::WouldBeLong(const QString& inserted) const {
  return text().size() - selectionLength() + inserted.size() > kLongTextCharacters;
}

void LongLineEdit::ReplaceSelection(const QString& with) {
  if (hasSelectedText()) {
    ReplaceRange(selectionStart(), selectionEnd(), with);
  } else if (!with.isEmpty()) {
    ReplaceRange(cursorPosition(), cursorPosition(), with);
  }
}

void LongLineEdit::ReplaceRange(qsizetype from, qsizetype to, const QString& with) {
  const EditedText::Selection before{Anchor(), cursorPosition()};
  ChangeText([&] { return text_.Replace(from, to, with, before); });
}

void LongLineEdit::ChangeText(const std::function<EditedText::Change()>& edit) {
  std::optional<EditedText::Change> change;
  {
    QuietEvents quiet(this, kTextEvents);
    applying_ = true;
    // The line edit lets go of its reference first, so that a long text
    // changes in place: a fresh copy of megabytes, with a page fault for
    // every page of it, would cost tens of milliseconds per key.
    if (HoldsLongText()) setText(QString());
    change = edit();
    const bool isLong = text_.Size() > kLongTextCharacters;
    // The line edit must not see a long text while it shows it: the order
    // of these two matters.
    if (isLong) ShowLongText(true);
    setText(text_.Text());
    if (!isLong) ShowLongText(false);
    Select(change->after.anchor, change->after.caret);
    applying_ = false;
  }
  selected_ = change->after;
  TellScreenReaders(*change);
}

// Screen readers hear of the replaced characters only, and then of where the
// caret is (a text event does not move theirs).
void LongLineEdit::TellScreenReaders(const EditedText::Change& change) {
  const int at = int(change.at), caret = int(change.after.caret);
  if (change.removed.isEmpty()) {
    QAccessibleTextInsertEvent event(this, at, change.inserted);
    event.setCursorPosition(caret);
    QAccessible::updateAccessibility(&event);
  } else if (change.inserted.isEmpty()) {
    QAccessibleTextRemoveEvent event(this, at, change.removed);
    event.setCursorPosition(caret);
    QAccessible::updateAccessibility(&event);
  } else {
    QAccessibleTextUpdateEvent event(this, at, change.removed, change.inserted);
    event.setCursorPosition(caret);
    QAccessible::updateAccessibility(&event);
  }
  QAccessibleTextCursorEvent moved(this, caret);
  QAccessible::updateAccessibility(&moved);
}

void LongLineEdit::ShowLongText(bool on) {
  if (on == HoldsLongText()) return;
  // The echo mode only decides what the line edit lays out and draws; the
  // field keeps the hints of an ordinary text for input methods.
  const Qt::InputMethodHints hints = inputMethodHints();
  setEchoMode(on ? QLineEdit::NoEcho : QLineEdit::Normal);
  setInputMethodHints(hints);
}

bool LongLineEdit::CanUndo() const { return text_.CanUndo(); }
bool LongLineEdit::CanRedo() const { return text_.CanRedo(); }

void LongLineEdit::Undo() {
  if (CanUndo()) ChangeText([&] { return *text_.Undo(); });
}

void LongLineEdit::Redo() {
  if (CanRedo()) ChangeText([&] { return *text_.Redo(); });
}

void LongLineEdit::CopySelection(QClipboard::Mode mode) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!hasSelectedText() || (mode == QClipboard::Selection && !clipboard->supportsSelection())) return;
  clipboard->setText(selectedText(), mode);
}

void LongLineEdit::Cut() {
  CopySelection(QClipboard::Clipboard);
  if (!isReadOnly()) ReplaceSelection(QString());
}

void LongLineEdit::Paste(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  ReplaceSelection(QGuiApplication::clipboard()->text(mode));
}

qsizetype LongLineEdit::Anchor() const {
  if (!hasSelectedText()) return cursorPosition();
  return cursorPosition() == selectionStart() ? selectionEnd() : selectionStart();
}

void LongLineEdit::Select(qsizetype anchor, qsizetype caret) {
  const qsizetype size = text().size();
  anchor = std::clamp<qsizetype>(anchor, 0, size);
  caret = std::clamp<qsizetype>(caret, 0, size);
  if (anchor == caret) {
    setCursorPosition(int(caret));
  } else {
    setSelection(int(anchor), int(caret - anchor));
  }
}

void LongLineEdit::DeleteSelectionOr(qsizetype to) {
  if (hasSelectedText()) {
    ReplaceSelection(QString());
  } else {
    const qsizetype caret = cursorPosition();
    if (to != caret) ReplaceRange(std::min(caret, to), std::max(caret, to), QString());
  }
}

// The keys of a long text; false for those it leaves to the line edit.
bool LongLineEdit::LongTextKey(QKeyEvent* event) {
  const qsizetype caret = cursorPosition(), size = text_.Size();
  auto nextCharacter = [&](qsizetype p, int direction) { return text_.NextCharacter(p, direction); };
  auto moveTo = [&](qsizetype p, bool select) { select ? Select(Anchor(), p) : Select(p, p); };
  const struct {
    QKeySequence::StandardKey key;
    std::function<qsizetype()> to;
    bool select;
  } moves[] = {
      {QKeySequence::MoveToNextChar, [&] { return hasSelectedText() ? selectionEnd() : nextCharacter(caret, 1); },
       false},
      {QKeySequence::MoveToPreviousChar,
       [&] { return hasSelectedText() ? selectionStart() : nextCharacter(caret, -1); }, false},
      {QKeySequence::SelectNextChar, [&] { return nextCharacter(caret, 1); }, true},
      {QKeySequence::SelectPreviousChar, [&] { return nextCharacter(caret, -1); }, true},
      {QKeySequence::MoveToNextWord, [&] { return text_.WordStart(caret, 1); }, false},
      {QKeySequence::MoveToPreviousWord, [&] { return text_.WordStart(caret, -1); }, false},
      {QKeySequence::SelectNextWord, [&] { return text_.WordStart(caret, 1); }, true},
      {QKeySequence::SelectPreviousWord, [&] { return text_.WordStart(caret, -1); }, true},
      {QKeySequence::MoveToStartOfLine, [] { return 0; }, false},
      {QKeySequence::MoveToStartOfBlock, [] { return 0; }, false},
      {QKeySequence::MoveToStartOfDocument, [] { return 0; }, false},
      {QKeySequence::MoveToEndOfLine, [&] { return size; }, false},
      {QKeySequence::MoveToEndOfBlock, [&] { return size; }, false},
      {QKeySequence::MoveToEndOfDocument, [&] { return size; }, false},
      {QKeySequence::SelectStartOfLine, [] { return 0; }, true},
      {QKeySequence::SelectStartOfBlock, [] { return 0; }, true},
      {QKeySequence::SelectStartOfDocument, [] { return 0; }, true},
      {QKeySequence::SelectEndOfLine, [&] { return size; }, true},
      {QKeySequence::SelectEndOfBlock, [&] { return size; }, true},
      {QKeySequence::SelectEndOfDocument, [&] { return size; }, true},
  };
  for (const auto& m : moves) {
    if (event->matches(m.key)) {
      moveTo(m.to(), m.select);
      return true;
    }
  }
  if (event->matches(QKeySequence::SelectAll)) {
    Select(0, size);
  } else if (event->matches(QKeySequence::Copy)) {
    CopySelection(QClipboard::Clipboard);
  } else if (event->matches(QKeySequence::Cut)) {
    Cut();
  } else if (isReadOnly()) {
    return false;
  } else if (event->matches(QKeySequence::Delete)) {
    DeleteSelectionOr(nextCharacter(caret, 1));
  } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
    DeleteSelectionOr(nextCharacter(caret, -1));
  } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
    DeleteSelectionOr(text_.WordStart(caret, 1));
  } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
    DeleteSelectionOr(text_.WordStart(caret, -1));
  } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
    DeleteSelectionOr(size);
  } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
    ReplaceRange(0, size, QString());
  } else {
    const QString typed = event->text();
    const bool printable =
        !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (!printable) return false;
    ReplaceSelection(typed);
  }
  return true;
}

void LongLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Undo)) {
    Undo();
  } else if (event->matches(QKeySequence::Redo)) {
    Redo();
  } else if (event->matches(QKeySequence::Paste)) {
    Paste(QClipboard::Clipboard);
  } else if (!HoldsLongText() || !LongTextKey(event)) {
    // Enter, Escape and the keys of an ordinary text. Any other key that
    // would reach the line edit's own editing of a long text goes unused.
    const bool forLineEdit = !HoldsLongText() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                             event->key() == Qt::Key_Escape;
    if (forLineEdit) {
      QLineEdit::keyPressEvent(event);
    } else {
      event->ignore();
    }
    return;
  }
  // As the line edit does after each key it uses: the X11 selection holds
  // what is selected.
  if (HoldsLongText()) CopySelection(QClipboard::Selection);
  event->accept();
}

void LongLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  // A long text takes what the input method commits, without its preedit.
  if (HoldsLongText() || WouldBeLong(event->commitString())) {
    if (!isReadOnly()) ReplaceSelection(event->commitString());
    event->accept();
  } else {
    QLineEdit::inputMethodEvent(event);
  }
}

void LongLineEdit::focusInEvent(QFocusEvent* event) {
  // The line edit selects a field the keyboard tabs into while it takes the
  // focus, before screen readers hear of the focus: they would read the
  // value as selected, then the field, then the value again. They hear of
  // the selection once the focus is told.
  {
    QuietEvents quiet(this, {QAccessible::TextSelectionChanged, QAccessible::TextCaretMoved});
    QLineEdit::focusInEvent(event);
  }
  if (!hasSelectedText()) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!hasSelectedText()) return;
        QAccessibleTextSelectionEvent selected(this, selectionStart(), selectionEnd());
        selected.setCursorPosition(cursorPosition());
        QAccessible::updateAccessibility(&selected);
      },
      Qt::QueuedConnection);
}

void LongLineEdit::mousePressEvent(QMouseEvent* event) {
  if (!HoldsLongText() || event->button() != Qt::LeftButton) {
    QLineEdit::mousePressEvent(event);
    return;
  }
  const qsizetype at = PositionAt(event->position());
  dragAnchor_ = event->modifiers().testFlag(Qt::ShiftModifier) ? Anchor() : at;
  Select(dragAnchor_, at);
}

void LongLineEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!HoldsLongText()) {
    QLineEdit::mouseMoveEvent(event);
  } else if (dragAnchor_ >= 0 && event->buttons().testFlag(Qt::LeftButton)) {
    Select(dragAnchor_, PositionAt(event->position()));
  }
}

void LongLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
    // The X11 selection is pasted where the caret is, as the line edit does.
    deselect();
    Paste(QClipboard::Selection);
  } else if (!HoldsLongText()) {
    QLineEdit::mouseReleaseEvent(event);
  } else if (event->button() == Qt::LeftButton) {
    dragAnchor_ = -1;
    CopySelection(QClipboard::Selection);
  }
}

void LongLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!HoldsLongText() || event->button() != Qt::LeftButton) {
    QLineEdit::mouseDoubleClickEvent(event);
    return;
  }
  // The word under the pointer without the spaces after it, as the line
  // edit selects it in a short text.
  const auto [start, end] = text_.WordAt(PositionAt(event->position()));
  Select(start, end);
}

void LongLineEdit::dropEvent(QDropEvent* event) {
  const QString dropped = event->mimeData()->text();
  if (isReadOnly() || dropped.isEmpty() || (!HoldsLongText() && !WouldBeLong(dropped))) {
    QLineEdit::dropEvent(event);
    return;
  }
  // Into a long text, at the caret: following the pointer would scroll the
  // shown part under it.
  const qsizetype at = HoldsLongText() ? cursorPosition() : cursorPositionAt(event->position().toPoint());
  ReplaceRange(at, at, dropped);
  event->acceptProposedAction();
}

void LongLineEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!HoldsLongText()) {
    QLineEdit::dragMoveEvent(event);
  } else if (event->mimeData()->hasText() && !isReadOnly()) {
    event->acceptProposedAction();
  }
}

QMenu* LongLineEdit::EditMenu() {
  // The line edit's menu, command for command (its translated texts, keys
  // and theme icons), each command running through this field.
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("qt_edit_menu"));
  const bool showKeys = !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
                        QGuiApplication::styleHints()->showShortcutsInContextMenus();
  auto add = [&](const char* text, QKeySequence::StandardKey keys, const char* icon, bool enabled,
                 std::function<void()> run) {
    QString label = QLineEdit::tr(text);
    if (showKeys && keys != QKeySequence::UnknownKey) {
      label += '\t' + QKeySequence(keys).toString(QKeySequence::NativeText);
    }
    QAction* action = menu->addAction(label);
    if (const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon)); !themed.isNull()) action->setIcon(themed);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, std::move(run));
  };
  const bool editable = !isReadOnly(), selected = hasSelectedText();
  if (editable) {
    add("&Undo", QKeySequence::Undo, "edit-undo", CanUndo(), [this] { Undo(); });
    add("&Redo", QKeySequence::Redo, "edit-redo", CanRedo(), [this] { Redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", selected, [this] { Cut(); });
  }
  add("&Copy", QKeySequence::Copy, "edit-copy", selected, [this] { CopySelection(QClipboard::Clipboard); });
  if (editable) {
    add("&Paste", QKeySequence::Paste, "edit-paste", !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { Paste(QClipboard::Clipboard); });
    add("Delete", QKeySequence::UnknownKey, "edit-delete", selected, [this] { ReplaceSelection(QString()); });
  }
  menu->addSeparator();
  add("Select All", QKeySequence::SelectAll, "edit-select-all", !text().isEmpty(),
      [this] { Select(0, text().size()); });
  return menu;
}

void LongLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = EditMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace velmora::ui
