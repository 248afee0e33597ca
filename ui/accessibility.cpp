#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

#include "link_label.h"
#include "plain_edit.h"

namespace {

// How far either side of an offset a screen reader's question about words,
// sentences or lines is answered: all of any text the line edit shows
// itself, and a few pages of a long one, whose words and lines may run for
// megabytes. An item longer than that is given in parts.
constexpr qsizetype kItemReach = PlainEdit::kLongTextCharacters;

enum class Side { Before, At, After };

// Where each item of `type` begins in text[from, to); both ends count as
// boundaries.
std::vector<qsizetype> Boundaries(QStringView text, qsizetype from, qsizetype to,
                                  QAccessible::TextBoundaryType type) {
  std::vector<qsizetype> at{from};
  const QStringView part = text.mid(from, to - from);
  QTextBoundaryFinder::BoundaryType kind = QTextBoundaryFinder::Grapheme;
  switch (type) {
    case QAccessible::CharBoundary:
      break;
    case QAccessible::WordBoundary:
      kind = QTextBoundaryFinder::Word;
      break;
    case QAccessible::SentenceBoundary:
      kind = QTextBoundaryFinder::Sentence;
      break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
      // A line ends after its line feed.
      for (qsizetype i = part.indexOf(u'\n'); i >= 0 && i + 1 < part.size(); i = part.indexOf(u'\n', i + 1)) {
        at.push_back(from + i + 1);
      }
      at.push_back(to);
      return at;
    case QAccessible::NoBoundary:
      at.push_back(to);
      return at;
  }
  // Words and sentences begin or end where the finder gives a reason; the
  // spaces and signs between two words are one item. Each step moves the
  // finder forward or ends the loop.
  QTextBoundaryFinder finder(kind, part.data(), part.size());
  for (qsizetype p = finder.toNextBoundary(); p > 0 && p < part.size(); p = finder.toNextBoundary()) {
    if (kind == QTextBoundaryFinder::Grapheme ||
        (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))) {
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
    if (action == pressAction()) static_cast<ClickableLabel*>(widget())->click();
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
  explicit FieldAccessible(PlainEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}
  PlainEdit* Edit() const { return static_cast<PlainEdit*>(widget()); }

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

  // One selection at most, as the field has.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = Edit()->selectionEnd();
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) Edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    if (start > end) return {};
    return Edit()->text().mid(start, end - start);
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
  int characterCount() const override { return Edit()->text().size(); }
  QRect characterRect(int offset) const override {
    const QRect box = Edit()->CharacterBox(offset).toAlignedRect();
    if (box.isEmpty()) return {};
    return box.translated(Edit()->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    return int(Edit()->PositionAt(Edit()->mapFromGlobal(point)));
  }
  void scrollToSubstring(int start, int end) override {
    Edit()->setCursorPosition(end);
    Edit()->setCursorPosition(start);
  }
  // Plain text: one run without attributes covers all of it. (A run of no
  // characters makes screen readers drop the last character of a line.)
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  void deleteText(int start, int end) override { Edit()->ReplaceRange(start, end, QString()); }
  void insertText(int offset, const QString& text) override { Edit()->ReplaceRange(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override { Edit()->ReplaceRange(start, end, text); }

 private:
  // AT-SPI asks about "the caret" as offset -2.
  int AtCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }
  QString Item(int offset, QAccessible::TextBoundaryType type, Side side, int* start, int* end) const {
    const QString whole = Edit()->text();
    const auto [from, to] = TextItem(whole, AtCaret(offset), type, side);
    *start = int(from);
    *end = int(to);
    return from < 0 ? QString() : whole.mid(from, to - from);
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (dynamic_cast<Announcement*>(object)) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
  }
  if (const QVariant role = object->property(kRoleProperty); role.isValid() && object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
  }
  if (auto* edit = qobject_cast<PlainEdit*>(object)) return new FieldAccessible(edit);
  if (auto* link = qobject_cast<LinkLabel*>(object)) return new PressableAccessible(link, QAccessible::Link);
  if (auto* logo = qobject_cast<LogoPicture*>(object)) return new PressableAccessible(logo, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() { QAccessible::installFactory(Factory); }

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
