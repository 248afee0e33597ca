#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "Convert.h"
#include "link_label.h"
#include "plain_edit.h"

namespace {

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
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return QAccessibleTextInterface::textBeforeOffset(AtCaret(offset), type, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return QAccessibleTextInterface::textAfterOffset(AtCaret(offset), type, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return QAccessibleTextInterface::textAtOffset(AtCaret(offset), type, start, end);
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
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;  // plain text
    return {};
  }

  void deleteText(int start, int end) override { Edit()->ReplaceRange(start, end, QString()); }
  void insertText(int offset, const QString& text) override { Edit()->ReplaceRange(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override { Edit()->ReplaceRange(start, end, text); }

 private:
  // AT-SPI asks about "the caret" as offset -2.
  int AtCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* edit = qobject_cast<PlainEdit*>(object)) return new FieldAccessible(edit);
  if (auto* form = qobject_cast<Tfrm_Velmora*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
  if (auto* link = qobject_cast<LinkLabel*>(object)) return new PressableAccessible(link, QAccessible::Link);
  if (auto* logo = qobject_cast<LogoPicture*>(object)) return new PressableAccessible(logo, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() { QAccessible::installFactory(Factory); }
