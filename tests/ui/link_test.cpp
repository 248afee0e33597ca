// The maker's link and logo: look, tooltip and the address handed to the desktop.
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QUrl>
#include <QtTest>

#include "Convert.h"
#include "shell.h"
#include "waits.h"

using namespace velmora::ui;

// Receives the URLs the window hands to the desktop; launches nothing.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Kept in order and with repeats, so an address opened twice shows up as two entries.
  QList<QUrl> urls;

 public slots:
  // Called by its name, given as a string when the handler is set. Renaming it or changing its
  // parameter breaks that link without a compile error.
  void handle(const QUrl& url) { urls << url; }
};

// All tests share one window, so each has to leave it as the next expects: no typed text and the
// focus in Edt_M_MtoW.
class LinkTest : public QObject {
  Q_OBJECT

 private:
  Tfrm_Velmora* form = nullptr;
  UrlCatcher catcher;
  // The site's address carries no scheme, so it is added here to match the URL that arrives.
  const QUrl expectedUrl = QUrl("http://" + Tfrm_Velmora::SiteAddress());

  // Moves to a bare spot of the window and waits, so that the next move onto the link is a fresh
  // entry with no tooltip showing.
  void moveAway() {
    QTest::mouseMove(form, QPoint(200, 5));
    QTRY_VERIFY(!tooltipVisible());
  }
  void moveOntoLink() { QTest::mouseMove(form->lablogin, QPoint(20, 9)); }
  bool tooltipVisible() const { return form->lablogin->TooltipWindow().isVisible(); }

 private slots:
  // The handler is in place before any click, or a click would start a real browser. The window
  // must be active for the checks of keys and focus.
  void initTestCase() {
    InitialiseShell();
    QDesktopServices::setUrlHandler("http", &catcher, "handle");
    form = new Tfrm_Velmora;
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form, kWindowWaitMs));
  }
  // The handler goes first, so the desktop services no longer point at the catcher when this
  // object is destroyed.
  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler("http");
    delete form;
  }
  // Runs before each data row too, so no row sees the URLs of the one before.
  void init() {
    catcher.urls.clear();
    moveAway();
  }

  void addressIsAHostNameWithoutScheme() {
    const QString address = Tfrm_Velmora::SiteAddress();
    QVERIFY(address.startsWith("www."));
    QVERIFY(!address.contains("://"));
    QCOMPARE(form->lablogin->text(), address);
  }

  void linkIsBlueUnderlinedSerif() {
    LinkLabel* link = form->lablogin;
    QCOMPARE(link->geometry(), QRect(368, 195, 103, 19));
    // QFontInfo reports the font really used, so this fails if the system has put another in its
    // place.
    QCOMPARE(QFontInfo(link->font()).family(), QString("Liberation Serif"));
    QCOMPARE(link->font().pixelSize(), 15);
    QVERIFY(link->font().underline());
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link->textFormat(), Qt::PlainText);
    QVERIFY(!link->wordWrap());
    QVERIFY(!link->autoFillBackground());
    QCOMPARE(link->margin(), 1);
    QCOMPARE(link->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link->focusPolicy(), Qt::NoFocus);
    // The whole address fits the label's width.
    QVERIFY(QFontMetrics(link->font()).horizontalAdvance(link->text()) + 2 <= link->width());
    // Drawn from 1 pixel inside the top-left corner, in blue, on the window's background.
    const QImage image = form->grab(link->geometry()).toImage();
    int firstInk = -1;
    // Goes column by column from the left and stops at the first pixel that isn't background. If
    // nothing is drawn, firstInk stays -1 and fails the range below.
    for (int x = 0; x < image.width() && firstInk < 0; ++x) {
      for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != form->palette().color(form->backgroundRole()).rgb()) {
          firstInk = x;
          break;
        }
      }
    }
    QVERIFY2(firstInk >= 1 && firstInk <= 2, qPrintable(QString::number(firstInk)));
  }

  void logoAtItsNaturalSize() {
    LogoPicture* logo = form->Image1;
    QCOMPARE(logo->geometry(), QRect(8, 8, 131, 45));
    QCOMPARE(logo->NaturalSize(), QSize(131, 45));
    QCOMPARE(logo->Picture(1.0).size(), QSize(131, 45));
    QCOMPARE(logo->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(logo->focusPolicy(), Qt::NoFocus);
    QVERIFY(logo->toolTip().isEmpty());  // the address is never shown as a tooltip
    QCOMPARE(logo->property("siteAddress").toString(), Tfrm_Velmora::SiteAddress());
  }

  void tooltipAfterHalfASecondForTwoAndAHalf() {
    QCOMPARE(form->lablogin->Tooltip(), "Go to " + Tfrm_Velmora::SiteAddress());
    QElapsedTimer clock;
    moveOntoLink();
    clock.start();
    // Still short of the half second, so the tooltip must not be there yet.
    QTest::qWait(300);
    QVERIFY(!tooltipVisible());
    QTRY_VERIFY_WITH_TIMEOUT(tooltipVisible(), 1000);
    const qint64 shownAt = clock.elapsed();
    // The ranges leave room for timers and for the polling of the waits, with more above than
    // below, as a busy machine delays but does not hurry.
    QVERIFY2(shownAt >= 450 && shownAt < 900, qPrintable(QString::number(shownAt)));
    QCOMPARE(form->lablogin->TooltipWindow().text(), form->lablogin->Tooltip());
    QTRY_VERIFY_WITH_TIMEOUT(!tooltipVisible(), 4000);
    const qint64 goneAfter = clock.elapsed() - shownAt;
    QVERIFY2(goneAfter >= 2300 && goneAfter < 3200, qPrintable(QString::number(goneAfter)));
  }

  // The waits of 300 ms are far shorter than the tooltip's own two and a half seconds, so it must
  // be the move, the key or the press that hides it.
  void tooltipGoesOnLeavingAndOnAKey() {
    moveOntoLink();
    QTRY_VERIFY_WITH_TIMEOUT(tooltipVisible(), 1500);
    QTest::mouseMove(form, QPoint(200, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!tooltipVisible(), 300);

    moveOntoLink();
    QTRY_VERIFY_WITH_TIMEOUT(tooltipVisible(), 1500);
    // The key goes to an input while the pointer stays on the link.
    QTest::keyClick(form->Edt_M_MtoW, Qt::Key_5);
    QTRY_VERIFY_WITH_TIMEOUT(!tooltipVisible(), 300);
    form->Edt_M_MtoW->clear();

    // The pointer still rests on the link after the key, so it has to leave before it can enter
    // again.
    moveAway();
    moveOntoLink();
    QTRY_VERIFY_WITH_TIMEOUT(tooltipVisible(), 1500);
    QTest::mousePress(form->lablogin, Qt::RightButton, {}, QPoint(20, 9));
    QTRY_VERIFY_WITH_TIMEOUT(!tooltipVisible(), 300);
    QTest::mouseRelease(form->lablogin, Qt::RightButton, {}, QPoint(20, 9));
  }

  void clickHandsTheAddressOnce_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("link") << "lablogin";
    QTest::newRow("logo") << "Image1";
  }

  void clickHandsTheAddressOnce() {
    QFETCH(QString, control);
    // The row's text is the widget's object name, so renaming either control in the window breaks
    // its row.
    QWidget* w = form->findChild<QWidget*>(control);
    const QPoint at(10, 9);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QCOMPARE(catcher.urls, QList<QUrl>{expectedUrl});
    // A double click (press, release, double-click, release) opens it once.
    catcher.urls.clear();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QCOMPARE(catcher.urls, QList<QUrl>{expectedUrl});
    // A release outside, or another button, is no click.
    catcher.urls.clear();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(-4, -4));
    QTest::mouseClick(w, Qt::RightButton, {}, at);
    QVERIFY(catcher.urls.isEmpty());
    // The window stays as it was.
    QVERIFY(form->isVisible());
    // Neither control takes focus, so clicks on them leave it in the input that had it.
    QCOMPARE(QApplication::focusWidget(), form->Edt_M_MtoW);
  }
};

QTEST_MAIN(LinkTest)
#include "link_test.moc"
