#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

#include "link_label.h"
#include "long_line_edit.h"

namespace velmora::ui {

namespace {

// How far either side of an offset a screen reader's question about words,
// sentences or lines is answered: all of any text the line edit shows
// itself, and a few pages of a long one, whose words and lines may run for
// megabytes. An item longer than that is given in parts.
constexpr qsizetype kItemReach = LongLineEdit::kLongTextCharacters;

enum class Side { Before, At, After };

// Where each item of `type` begins in text[from, to); both ends count as
// boundaries.
std::vector<qsizetype> Boundaries(QStringView text, qsizetype from, qsizetype to, QAccessible::TextBoundaryType type) {
  std::vector<qsizetype> at{from};
  const QStringView part = text.mid(from, to - from);
  QTextBoundaryFinder::BoundaryType kind = QTextBoundaryFinder::Grapheme;
  switch (type) {
    case QAccessible::CharBoundary: break;
    case QAccessible::WordBoundary: kind = QTextBoundaryFinder::Word; break;
    case QAccessible::SentenceBoundary: kind = QTextBoundaryFinder::Sentence; break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
      // A line ends after its line feed.
      for (qsizetype i = part.indexOf(u'\n'); i >= 0 && i + 1 < part.size(); i = part.indexOf(u'\n', i + 1)) {
        at.push_back(from + i + 1);
      }
      at.push_back(to);
      return at;
    case QAccessible::NoBoundary: at.push_back(to); return at;
  }
  // AT-SPI's words and sentences run from the start of one to the start of
  // the next (WORD_START, SENTENCE_START; the toolkit asks for both kinds of
  // unit alike): the spaces and signs after a word are part of it. Each step
  // moves the finder forward or ends the loop.
  QTextBoundaryFinder finder(kind, part.data(), part.size());
  for (qsizetype p = finder.toNextBoundary(); p > 0 && p < part.size(); p = finder.toNextBoundary()) {
    if (kind == QTextBoundaryFinder::Grapheme || (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
      at.push_back(from + p);
    }
  }
  at.push_back(to);
  return at;
}

// The item of `type` at, before or after `offset` in `text`: its start and
// end, an empty item at `offset` when there is none, or -1 and -1 for an
// offset outside the text. The end of the text belongs to the last item,
// except for characters: there is no character at the end.
std::pair<qsizetype, qsizetype> TextItem(QStringView text, qsizetype offset, QAccessible::TextBoundaryType type,
                                         Side side) {
  const qsizetype size = text.size();
  if (offset == -1) offset = size;  // AT-SPI's way of saying "the end"
  if (offset < 0 || offset > size) return {-1, -1};
  if (size == 0) return {0, 0};
  qsizetype from = std::max<qsizetype>(0, offset - kItemReach);
  qsizetype to = std::min(size, offset + kItemReach);
  // Never between the two halves of a surrogate pair.
  if (from > 0 && text[from].isLowSurrogate()) --from;
  if (to < size && text[to].isLowSurrogate()) ++to;
  const std::vector<qsizetype> at = Boundaries(text, from, to, type);
  const qsizetype items = qsizetype(at.size()) - 1;
  qsizetype held = std::upper_bound(at.begin(), at.end(), offset) - at.begin() - 1;
  if (offset == to && type != QAccessible::CharBoundary) held = items - 1;
  const qsizetype wanted = held + (side == Side::Before ? -1 : side == Side::After ? 1 : 0);
  if (wanted < 0 || wanted >= items) return {offset, offset};
  return {at[wanted], at[wanted + 1]};
}

// AT-SPI counts characters where the field counts UTF-16 units: a character
// outside the Basic Multilingual Plane is one offset there and two units
// here. Worked out once per text; where the text holds no such character
// (nearly always) both counts agree.
class CharacterOffsets {
 public:
  void Follow(const LongLineEdit& edit) {
    if (known_ && revision_ == edit.TextRevision()) return;
    known_ = true;
    revision_ = edit.TextRevision();
    pairs_.clear();
    const QString text = edit.text();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    if (std::none_of(units, units + size, [](char16_t u) { return QChar::isHighSurrogate(u); })) return;
    for (qsizetype i = 0; i + 1 < size; ++i) {
      if (QChar::isHighSurrogate(units[i]) && QChar::isLowSurrogate(units[i + 1])) pairs_.push_back(i++);
    }
  }
  bool Differ() const { return !pairs_.empty(); }
  // The character at or after the unit `unit`: the pairs wholly before it
  // count once.
  qsizetype Character(qsizetype unit) const {
    if (unit < 0) return unit;
    return unit - (std::lower_bound(pairs_.begin(), pairs_.end(), unit - 1) - pairs_.begin());
  }
  // The unit the character `character` begins at.
  qsizetype Unit(qsizetype character) const {
    if (character < 0) return character;
    // The pairs that begin before the character: pair k begins at character
    // pairs_[k] - k.
    qsizetype low = 0, high = qsizetype(pairs_.size());
    while (low < high) {
      const qsizetype k = (low + high) / 2;
      if (pairs_[size_t(k)] - k < character) {
        low = k + 1;
      } else {
        high = k;
      }
    }
    return character + low;
  }

 private:
  bool known_ = false;
  quint64 revision_ = 0;
  std::vector<qsizetype> pairs_;  // where each surrogate pair begins
};

// The role a widget was given, as a property of its own.
constexpr char kRoleProperty[] = "velmora-accessible-role";

// A widget that draws nothing and takes no keys: each time it is shown,
// screen readers announce its name as a notification.
class Announcement : public QWidget {
 public:
  explicit Announcement(QWidget* window) : QWidget(window) {
    setObjectName("announcement");
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
};

class PressableAccessible : public QAccessibleWidget {
 public:
  PressableAccessible(ClickableLabel* label, QAccessible::Role role) : QAccessibleWidget(label, role) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<ClickableLabel*>(widget())->Click();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A field, with its whole text, whether the field draws it or leaves that to
// the line edit: the line edit's own description would hide a long text (it
// takes the field for a password field).
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit FieldAccessible(LongLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}
  LongLineEdit* Edit() const { return static_cast<LongLineEdit*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Edit()->text();
    return QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    Edit()->ReplaceRange(0, Edit()->text().size(), text);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.selectableText = true;
    s.readOnly = Edit()->isReadOnly();
    return s;
  }

  // Every offset below is a character's, as screen readers count them.
  const CharacterOffsets& Offsets() const {
    offsets_.Follow(*Edit());
    return offsets_;
  }
  int Character(qsizetype unit) const { return int(Offsets().Character(unit)); }
  int Unit(int character) const { return int(Offsets().Unit(character)); }

  // One selection at most, as the field has.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Character(Edit()->selectionStart());
    *end = Character(Edit()->selectionEnd());
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) Edit()->setSelection(Unit(start), Unit(end) - Unit(start));
  }
  int cursorPosition() const override { return Character(Edit()->cursorPosition()); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(Unit(position)); }
  QString text(int start, int end) const override {
    if (start > end) return {};
    return Edit()->text().mid(Unit(start), Unit(end) - Unit(start));
  }
  // The toolkit's own answers copy the whole text for every question, and
  // one of them never returns for a word at the end of the text.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return Item(offset, type, Side::Before, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return Item(offset, type, Side::After, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return Item(offset, type, Side::At, start, end);
  }
  int characterCount() const override { return Character(Edit()->text().size()); }
  QRect characterRect(int offset) const override {
    const QRect box = Edit()->CharacterBox(Unit(offset)).toAlignedRect();
    if (box.isEmpty()) return {};
    return box.translated(Edit()->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Character(Edit()->PositionAt(Edit()->mapFromGlobal(point)));
  }
  void scrollToSubstring(int start, int end) override {
    Edit()->setCursorPosition(Unit(end));
    Edit()->setCursorPosition(Unit(start));
  }
  // Plain text: one run without attributes covers all of it. (A run of no
  // characters makes screen readers drop the last character of a line.)
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  void deleteText(int start, int end) override { Edit()->ReplaceRange(Unit(start), Unit(end), QString()); }
  void insertText(int offset, const QString& text) override { Edit()->ReplaceRange(Unit(offset), Unit(offset), text); }
  void replaceText(int start, int end, const QString& text) override {
    Edit()->ReplaceRange(Unit(start), Unit(end), text);
  }

 private:
  // AT-SPI asks about "the caret" as offset -2 and "the end" as -1.
  qsizetype AtCaret(int offset) const {
    if (offset == -2) return Edit()->cursorPosition();
    return offset == -1 ? -1 : Unit(offset);
  }
  QString Item(int offset, QAccessible::TextBoundaryType type, Side side, int* start, int* end) const {
    const QString whole = Edit()->text();
    const auto [from, to] = TextItem(whole, AtCaret(offset), type, side);
    *start = Character(from);
    *end = Character(to);
    return from < 0 ? QString() : whole.mid(from, to - from);
  }
  mutable CharacterOffsets offsets_;
};

// The field's own events give units as well; where its text holds a
// character outside the Basic Multilingual Plane they are told in
// characters. Installed for good: a handler installed later hands events on
// to it.
void InCharacters(QAccessibleEvent* event) {
  auto deliver = [](QAccessibleEvent* e) {
    // The toolkit delivers an event itself while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(e);
    QAccessible::installUpdateHandler(&InCharacters);
  };
  const QAccessible::Event type = event->type();
  const bool textEvent =
      type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated;
  auto* field = textEvent ? dynamic_cast<FieldAccessible*>(event->accessibleInterface()) : nullptr;
  if (!field || !field->Offsets().Differ()) return deliver(event);
  auto* changed = static_cast<QAccessibleTextCursorEvent*>(event);
  const int caret = field->Character(changed->cursorPosition());
  if (type == QAccessible::TextInserted) {
    auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
    QAccessibleTextInsertEvent told(e->object(), field->Character(e->changePosition()), e->textInserted());
    told.setCursorPosition(caret);
    deliver(&told);
  } else if (type == QAccessible::TextRemoved) {
    auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
    QAccessibleTextRemoveEvent told(e->object(), field->Character(e->changePosition()), e->textRemoved());
    told.setCursorPosition(caret);
    deliver(&told);
  } else {
    auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
    QAccessibleTextUpdateEvent told(e->object(), field->Character(e->changePosition()), e->textRemoved(),
                                    e->textInserted());
    told.setCursorPosition(caret);
    deliver(&told);
  }
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (dynamic_cast<Announcement*>(object)) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
  }
  if (const QVariant role = object->property(kRoleProperty); role.isValid() && object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
  }
  if (auto* edit = qobject_cast<LongLineEdit*>(object)) return new FieldAccessible(edit);
  if (auto* link = qobject_cast<LinkLabel*>(object)) return new PressableAccessible(link, QAccessible::Link);
  if (auto* logo = qobject_cast<LogoPicture*>(object)) return new PressableAccessible(logo, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  QAccessible::installFactory(Factory);
  QAccessible::installUpdateHandler(&InCharacters);
}

void GiveAccessibleRole(QWidget* widget, QAccessible::Role role) { widget->setProperty(kRoleProperty, int(role)); }

void Announce(QWidget* window, const QString& text) {
  auto* announcement = dynamic_cast<Announcement*>(
      window->findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly));
  if (!announcement) announcement = new Announcement(window);
  // Shown again, with its new name, it is news again.
  announcement->hide();
  announcement->setAccessibleName(text);
  announcement->show();
}

}  // namespace velmora::ui
