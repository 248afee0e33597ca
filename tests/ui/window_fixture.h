// The converter window on the offscreen platform, shared by the window's
// tests: one window for a whole test program, a watcher that records and
// closes the modal boxes (so that no box blocks a test), and the decimal
// separator for a scope.
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "Convert.h"
#include "edit_menu.h"
#include "number_text.h"
#include "readable_colour.h"
#include "shell.h"
#include "waits.h"

using namespace velmora::ui;

namespace {

// What a modal box showed before the watcher closed it.
struct BoxSeen {
  QString title, text;  // text: the whole message, as a screen reader has it
  QString shown;        // what the box shows of it
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool okIsDefault = false;
  QRect geometry;
  int labelWidth = 0;
  int minimumWidth = 0, captionRoom = 0;
  QWidget* focusUnderBox = nullptr;
  // As screen readers have the box: its role, its description, the name of
  // what has the keyboard, and whether the message is in a scrolled area
  // (whose labels they do not read).
  QAccessible::Role role = QAccessible::NoRole;
  QString description, focusName;
  bool messageScrolls = false;
  // The message's label is tall enough for all of its lines.
  bool messageWhole = false;
};

// Polls for modal boxes, records each one and closes it with `closeKey`
// (or a click on its button), so that the test never blocks on a box.
class BoxWatcher : public QObject {
 public:
  explicit BoxWatcher(std::function<void(QWidget*)> close = nullptr) : close_(std::move(close)) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &BoxWatcher::Poll);
    timer_.start();
  }
  QList<BoxSeen> seen;

 private:
  void Poll() {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box->property("velmora-seen").toBool()) return;
    box->setProperty("velmora-seen", true);
    BoxSeen s;
    s.title = box->windowTitle();
    s.geometry = box->frameGeometry();
    for (auto* b : box->findChildren<QPushButton*>()) {
      s.buttons << b->text().remove('&');
      if (b->isDefault()) s.okIsDefault = true;
    }
    if (auto* label = box->findChild<QLabel*>("message")) {
      s.text = label->accessibleDescription().isEmpty() ? label->accessibleName() : label->accessibleDescription();
      s.shown = label->text().remove(QChar(0x200B));
      s.labelWidth = label->width();
      s.messageWhole = label->height() >= label->heightForWidth(label->width());
    }
    s.icon = box->findChild<QLabel*>("icon") ? QMessageBox::Critical : QMessageBox::NoIcon;
    s.minimumWidth = box->minimumWidth();
    s.captionRoom = CaptionRoom(*box);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    s.role = accessible->role();
    s.description = accessible->text(QAccessible::Description);
    if (QWidget* focus = box->focusWidget()) {
      s.focusName = QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name);
    }
    s.messageScrolls = box->findChild<QScrollArea*>() != nullptr;
    seen << s;
    if (close_) {
      close_(box);
    } else if (auto* ok = box->findChild<QPushButton*>()) {
      QTest::mouseClick(ok, Qt::LeftButton);
    }
  }
  QTimer timer_;
  std::function<void(QWidget*)> close_;
};

// The form's decimal separator while it lives, "." again afterwards.
class SeparatorScope {
 public:
  SeparatorScope(Tfrm_Velmora& form, const QString& separator) : form_(form) {
    form.UseDecimalSeparator(velmora::DecimalSeparator::FromSetting(separator.toStdString()));
  }
  ~SeparatorScope() { form_.UseDecimalSeparator(velmora::DecimalSeparator::Dot()); }

 private:
  Tfrm_Velmora& form_;
};

// A test program's window: made and shown once, reset before each test.
class WindowFixture : public QObject {
 protected:
  Tfrm_Velmora* form = nullptr;
  QTemporaryDir locales;
  QList<QLineEdit*> edits() const { return {form->Edt_M_MtoW, form->Edt_W_MtoW, form->Edt_W_WtoM, form->Edt_M_WtoM}; }
  void setFields(const QString& dbm, const QString& watts) {
    form->SpeedButton4Click(form->SpeedButton4);
    form->Edt_M_MtoW->setText(dbm);
    form->Edt_W_WtoM->setText(watts);
  }
  void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
  void OpenWindow() {
    // The window reads the separator through the C library, as
    // velmora-convert does: a decimal-comma locale is compiled into a private
    // folder (localedef may warn and still write it).
    QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
    QVERIFY2(QFile::exists(locales.filePath("de_DE.UTF-8/LC_NUMERIC")), "localedef could not compile de_DE");
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    InitialiseShell();
    form = new Tfrm_Velmora;
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form, kWindowWaitMs));
  }
  void CloseWindow() { delete form; }
  void Reset() {
    form->SpeedButton4Click(form->SpeedButton4);
    form->activateWindow();
    form->Edt_M_MtoW->setFocus();
  }
};

}  // namespace
