#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "Convert.h"
#include "link_label.h"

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

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* form = qobject_cast<Tfrm_Velmora*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
  if (auto* link = qobject_cast<LinkLabel*>(object)) return new PressableAccessible(link, QAccessible::Link);
  if (auto* logo = qobject_cast<LogoPicture*>(object)) return new PressableAccessible(logo, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() { QAccessible::installFactory(Factory); }
