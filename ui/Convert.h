// The converter window: two rows of fields, the buttons that convert and
// clear, the key filter of the fields, and the maker's logo and link.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "form.h"
#include "link_label.h"
#include "number_text.h"
#include "long_line_edit.h"
#include "speed_button.h"

namespace velmora::ui {

class Tfrm_Velmora : public QWidget {
  Q_OBJECT

 public:
  explicit Tfrm_Velmora(QWidget* parent = nullptr);

  // Controls, in creation order.
  SpeedButton* SpeedButton1;
  SpeedButton* SpeedButton2;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  SpeedButton* SpeedButton3;
  SpeedButton* SpeedButton4;
  LinkLabel* lablogin;
  LogoPicture* Image1;
  QLabel* Label5;
  QLabel* Label6;
  LongLineEdit* Edt_M_MtoW;
  LongLineEdit* Edt_W_MtoW;
  LongLineEdit* Edt_W_WtoM;
  LongLineEdit* Edt_M_WtoM;

  // The conversion command, shared by the convert button and both arrows.
  void SpeedButton3Click(QObject* sender);
  // The clear command.
  void SpeedButton4Click(QObject* sender);
  // The key filter of the four edits: true when the event is dropped.
  bool Edt_M_MtoWKeyPress(QObject* sender, QEvent* event);
  // Hands the maker's site address to the desktop, for the link and the logo.
  void labloginClick(QObject* sender);

  // The maker's site address: a host name without a scheme.
  static QString SiteAddress();

  // The decimal separator the fields are read, written and typed with: the
  // regional one, read again whenever the application hears that the locale
  // has changed.
  const velmora::DecimalSeparator& DecimalSeparatorInUse() const { return separator_; }
  void UseDecimalSeparator(const velmora::DecimalSeparator& separator) { separator_ = separator; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A control as the window's description gives it.
  QWidget* Make(const velmora::form::Control& control);

  velmora::DecimalSeparator separator_ = velmora::RegionalDecimalSeparator();
};

}  // namespace velmora::ui
