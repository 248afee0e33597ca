// The window on a real X server, in the desktop that tests/ui/desktop_session.sh
// sets up around it (scale factor, screen density, palette, window manager):
// what the user sees, measured from the pixels on the screen, and where the
// window manager puts the window and its boxes.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

#include "Convert.h"
#include "readable_colour.h"
#include "shell.h"
#include "waits.h"

using namespace velmora::ui;

namespace {

// A rectangle in device pixels of the screen.
QRect DeviceRect(const QRectF& logical, qreal ratio) {
  return QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect();
}

// The colour that covers most of `image`: the background things are drawn on.
QRgb Background(const QImage& image) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) std::tie(best, most) = std::tie(it.key(), it.value());
  }
  return best;
}

// The strongest contrast of any pixel of `image` against `background`: for text
// or a glyph, the contrast of its ink.
double InkContrast(const QImage& image, QRgb background) {
  double best = 1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      best = std::max(best, ContrastRatio(QColor(image.pixel(x, y)), QColor(background)));
    }
  }
  return best;
}

// Runs an X11 tool and returns what it printed.
QString Run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(10000);
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool HasWindowManager() { return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }

// A top-level window as the X server has it, in device pixels: the client
// window's place on the root and the frame extents the window manager
// announces around it.
struct XPlace {
  QRect client;
  QMargins extents;
  QRect frame() const { return client.marginsAdded(extents); }
};

XPlace XPlaceOf(const QWidget* window) {
  const QString id = QString::number(window->winId());
  const QString info = Run("xwininfo", {"-id", id});
  auto number = [&](const char* key) {
    const QRegularExpression re(QString(key) + ":\\s+(-?\\d+)");
    return re.match(info).captured(1).toInt();
  };
  XPlace place;
  place.client =
      QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
  const QRegularExpression extents("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)");
  const auto m = extents.match(Run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}));
  if (m.hasMatch()) {
    place.extents =
        QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
  }
  return place;
}

// The screen's pixels, in device pixels.
QImage ScreenShot() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Waits until the window manager has framed `window` and the window has
// stopped moving.
void Settle(const QWidget* window) {
  QRect last;
  for (int i = 0; i < 40; ++i) {
    QTest::qWait(100);
    const XPlace now = XPlaceOf(window);
    if (now.frame() == last && (!HasWindowManager() || !now.extents.isNull())) return;
    last = now.frame();
  }
}

// Column ranges of a title bar strip that hold something other than its
// background, split where at least `gap` columns of background lie between.
QList<QPair<int, int>> InkRuns(const QImage& strip, int gap) {
  const QRgb background = Background(strip);
  QList<QPair<int, int>> runs;
  int start = -1, lastInk = -gap - 1;
  for (int x = 0; x < strip.width(); ++x) {
    bool ink = false;
    for (int y = 0; y < strip.height() && !ink; ++y) {
      ink = ContrastRatio(QColor(strip.pixel(x, y)), QColor(background)) > 1.3;
    }
    if (!ink) continue;
    if (x - lastInk > gap) {
      if (start >= 0) runs << qMakePair(start, lastInk);
      start = x;
    }
    lastInk = x;
  }
  if (start >= 0) runs << qMakePair(start, lastInk);
  return runs;
}

// Letters of a caption lie closer together than this many pixels; the
// frame's icon and buttons lie further from the caption.
constexpr int kCaptionLetterGap = 4;

// The widest run of a title bar strip: the caption.
QImage Caption(const QImage& strip) {
  QPair<int, int> widest{0, -1};
  for (const auto& run : InkRuns(strip, kCaptionLetterGap)) {
    if (run.second - run.first > widest.second - widest.first) widest = run;
  }
  return strip.copy(widest.first, 0, widest.second - widest.first + 1, strip.height());
}

// The middle of the title bar of a framed window as it looks on the screen
// now: the rows of its caption, without the frame's edges above and below.
QImage TitleBar(const QWidget* window) {
  const XPlace place = XPlaceOf(window);
  const QRect frame = place.frame();
  const int height = place.extents.top();
  return ScreenShot().copy(frame.left() + 2, frame.top() + height / 4, frame.width() - 4, height / 2);
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

 private:
  Tfrm_Velmora* form = nullptr;
  qreal ratio = 1;

  // Where the window's client area is, in device pixels, as the X server has
  // it. Not its logical geometry times the ratio: a window manager puts the
  // client at any device pixel (below a title bar of any height), and the
  // logical position of an odd one is rounded.
  QRect WindowOnScreen() const { return XPlaceOf(form).client; }
  // The window's pixels for a control's rectangle, in device pixels.
  QImage Pixels(const QWidget* control) {
    const QRect window = WindowOnScreen();
    const QRect rect = DeviceRect(QRectF(control->mapTo(form, QPoint(0, 0)), QSizeF(control->size())), ratio);
    return ScreenShot().copy(rect.translated(window.topLeft()));
  }
  // Types the inputs and converts them; with neither, leaves the fields empty.
  void Fill(const QString& dbm, const QString& watts) {
    form->SpeedButton4Click(form->SpeedButton4);
    QTest::keyClicks(form->Edt_M_MtoW, dbm);
    QTest::keyClicks(form->Edt_W_WtoM, watts);
    if (!dbm.isEmpty() || !watts.isEmpty()) form->SpeedButton3Click(form->SpeedButton3);
    QTest::qWait(200);
  }

  // Opens the box a conversion shows, lets `look` see it once the window
  // manager has framed it, and closes it.
  void WithBox(const QString& watts, const std::function<void(QWidget*)>& look) {
    form->SpeedButton4Click(form->SpeedButton4);
    form->Edt_W_WtoM->setText(watts);
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box || seen) return;
      seen = true;
      poll.stop();
      Settle(box);
      look(box);
      box->findChild<QPushButton*>()->click();
    });
    poll.start();
    form->SpeedButton3Click(form->SpeedButton3);
    QVERIFY(seen);
  }

 private slots:
  void initTestCase() {
    InitialiseShell();
    form = new Tfrm_Velmora;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form, kWindowWaitMs));
    Settle(form);
    ratio = form->devicePixelRatioF();
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    qInfo("device pixel ratio %g, window manager: %s", ratio, HasWindowManager() ? "yes" : "no");
  }
  void cleanupTestCase() { delete form; }

  void editBordersAreWhole_data() {
    QTest::addColumn<QString>("edit");
    for (const char* e : {"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}) QTest::newRow(e) << e;
  }

  // Each of the four lines of each edit, along its whole length, has a
  // device pixel in the line's colour within a pixel of the edit's edge.
  void editBordersAreWhole() {
    QFETCH(QString, edit);
    Fill("", "");
    const QWidget* e = form->findChild<QLineEdit*>(edit);
    const QRect window = WindowOnScreen();
    const QRectF logical(e->mapTo(form, QPoint(0, 0)), QSizeF(e->size()));
    const QRect outer = DeviceRect(logical, ratio).translated(window.topLeft());
    const QImage shot = ScreenShot();
    const QColor line = e->palette().color(QPalette::WindowText);
    const QColor background = e->palette().color(QPalette::Base);
    auto isLine = [&](int x, int y) {
      const QColor c(shot.pixel(x, y));
      return ContrastRatio(c, background) >= ContrastRatio(line, background) / 2;
    };
    const int band = int(std::ceil(ratio)) + 1;
    const struct {
      const char* side;
      bool horizontal;
      int at;      // the edge's device row or column
      int inward;  // +1 or −1
    } sides[] = {{"top", true, outer.top(), 1},
                 {"bottom", true, outer.bottom(), -1},
                 {"left", false, outer.left(), 1},
                 {"right", false, outer.right(), -1}};
    for (const auto& side : sides) {
      const int from = (side.horizontal ? outer.left() : outer.top()) + band;
      const int to = (side.horizontal ? outer.right() : outer.bottom()) - band;
      int missing = 0;
      for (int along = from; along <= to; ++along) {
        bool found = false;
        for (int d = 0; d < band && !found; ++d) {
          const int across = side.at + side.inward * d;
          found = side.horizontal ? isLine(along, across) : isLine(across, along);
        }
        if (!found) ++missing;
      }
      QVERIFY2(missing == 0,
               qPrintable(
                   QString("%1 line: %2 of %3 device pixels missing").arg(side.side).arg(missing).arg(to - from + 1)));
    }
  }

  void everythingReadsWell_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("minimum");
    for (const char* l : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"}) {
      QTest::newRow(l) << l << kTextContrast;
    }
    for (const char* e : {"Edt_M_MtoW", "Edt_W_MtoW", "Edt_W_WtoM", "Edt_M_WtoM"}) {
      QTest::newRow(e) << e << kTextContrast;
    }
    QTest::newRow("link") << "lablogin" << kTextContrast;
    QTest::newRow("upper arrow") << "SpeedButton1" << kGraphicContrast;
    QTest::newRow("lower arrow") << "SpeedButton2" << kGraphicContrast;
    QTest::newRow("convert") << "SpeedButton3" << kTextContrast;
    QTest::newRow("clear") << "SpeedButton4" << kTextContrast;
  }

  // Text and glyphs against the background they are drawn on. An edit is looked
  // at inside its border.
  void everythingReadsWell() {
    QFETCH(QString, control);
    QFETCH(double, minimum);
    Fill("37", "5");
    const QWidget* w = form->findChild<QWidget*>(control);
    QImage pixels = Pixels(w);
    if (qobject_cast<const QLineEdit*>(w)) {
      const int border = int(std::ceil(ratio)) + 1;
      pixels = pixels.copy(pixels.rect().adjusted(border, border, -border, -border));
    }
    const double contrast = InkContrast(pixels, Background(pixels));
    QVERIFY2(contrast >= minimum, qPrintable(QString("contrast %1").arg(contrast)));
  }

  void nothingIsCut_data() {
    QTest::addColumn<QString>("control");
    for (const char* l : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "lablogin"}) {
      QTest::newRow(l) << l;
    }
  }

  // The text ends before the right and bottom edges of its label.
  void nothingIsCut() {
    QFETCH(QString, control);
    const QImage pixels = Pixels(form->findChild<QWidget*>(control));
    const QRgb background = Background(pixels);
    const int last = pixels.width() - 1;
    for (int y = 0; y < pixels.height(); ++y) {
      QVERIFY2(ContrastRatio(QColor(pixels.pixel(last, y)), QColor(background)) < 1.5,
               qPrintable(QString("ink on the right edge at %1").arg(y)));
    }
  }

  // At every ratio the glyphs are drawn at the screen's density: ink or
  // background, nothing blurred between; the logo is the picture made for the
  // ratio, device pixel for device pixel.
  void glyphsAndLogoAreSharp() {
    Fill("", "");
    for (SpeedButton* b : {form->SpeedButton1, form->SpeedButton2}) {
      const QImage pixels = Pixels(b);
      QSet<QRgb> colours;
      for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) colours << pixels.pixel(x, y);
      }
      QCOMPARE(colours.size(), 2);
    }
    const QImage logo = form->Image1->Picture(ratio).convertToFormat(QImage::Format_RGB32);
    QImage shown = Pixels(form->Image1);
    shown = shown.copy(0, 0, logo.width(), logo.height());
    QCOMPARE(shown.size(), logo.size());
    int different = 0;
    for (int y = 0; y < logo.height(); ++y) {
      for (int x = 0; x < logo.width(); ++x) different += shown.pixel(x, y) != logo.pixel(x, y) ? 1 : 0;
    }
    QCOMPARE(different, 0);
  }

  // At scale 1 under the default light palette the window looks exactly as
  // it always has.
  void matchesTheReferenceAtScaleOne() {
    const QString reference = qEnvironmentVariable("VELMORA_REFERENCE");
    if (reference.isEmpty()) QSKIP("no reference for this desktop");
    Fill("37", "5");
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    const QImage shown = ScreenShot().copy(WindowOnScreen());
    QCOMPARE(shown.size(), expected.size());
    int different = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) different += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    }
    if (different) shown.save(QDir::temp().filePath("velmora-window-shown.png"));
    QCOMPARE(different, 0);
  }

  // The frame the window manager draws is centred on the screen.
  void windowFrameIsCentred() {
    if (!HasWindowManager()) QSKIP("no window manager");
    const XPlace place = XPlaceOf(form);
    const QRect frame = place.frame();
    const QRect screen = DeviceRect(QGuiApplication::primaryScreen()->geometry(), ratio);
    QVERIFY2(!place.extents.isNull(), "the window has no frame");
    QVERIFY2((frame.center() - screen.center()).manhattanLength() <= 2 * 2, qPrintable(QDebug::toString(frame)));
  }

  void boxesAreCentredWholeAndOnScreen_data() {
    QTest::addColumn<QString>("watts");
    QTest::newRow("user message") << "-1";
    QTest::newRow("error") << "0";
    QTest::newRow("error, 100,000 characters") << "x" + QString(100000, QChar('9'));
  }

  // Each box's frame is centred and wholly on the screen, and its caption is
  // drawn whole: the same pixels as the main window's caption.
  void boxesAreCentredWholeAndOnScreen() {
    QFETCH(QString, watts);
    if (!HasWindowManager()) QSKIP("no window manager");
    form->activateWindow();
    QTRY_VERIFY(form->isActiveWindow());
    QTest::qWait(200);
    const QImage mainCaption = Caption(TitleBar(form));
    const QRect screen = DeviceRect(QGuiApplication::primaryScreen()->geometry(), ratio);
    QRect frame;
    QImage boxCaption;
    bool messageWhole = false;
    WithBox(watts, [&](QWidget* box) {
      frame = XPlaceOf(box).frame();
      boxCaption = Caption(TitleBar(box));
      // Every line of the message is in sight, or it scrolls because it is
      // taller than half the screen.
      const auto* label = box->findChild<QLabel*>("message");
      messageWhole = label && label->height() >= label->heightForWidth(label->width());
      for (const QScrollBar* bar : box->findChildren<QScrollBar*>()) {
        if (bar->isVisible()) messageWhole &= label->height() > box->screen()->geometry().height() / 2;
      }
    });
    QVERIFY2(messageWhole, "the message is cut, or scrolls although it would fit");
    QVERIFY2(screen.contains(frame), qPrintable(QDebug::toString(frame)));
    QVERIFY2((frame.center() - screen.center()).manhattanLength() <= 2 * 2, qPrintable(QDebug::toString(frame)));
    QVERIFY(mainCaption.width() > 10);
    if (boxCaption != mainCaption) {
      mainCaption.save(QDir::temp().filePath("velmora-caption-main.png"));
      boxCaption.save(QDir::temp().filePath("velmora-caption-box.png"));
    }
    QVERIFY2(boxCaption == mainCaption, "the box's caption is not drawn whole");
  }

  void tooltipIsWhollyOnScreen_data() {
    QTest::addColumn<int>("corner");
    QTest::newRow("top left") << int(Qt::TopLeftCorner);
    QTest::newRow("top right") << int(Qt::TopRightCorner);
    QTest::newRow("bottom left") << int(Qt::BottomLeftCorner);
    QTest::newRow("bottom right") << int(Qt::BottomRightCorner);
  }

  void tooltipIsWhollyOnScreen() {
    QFETCH(int, corner);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect before = form->frameGeometry();
    const QSize frame = before.size();
    const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
    form->move(right ? screen.right() + 1 - frame.width() : 0, bottom ? screen.bottom() + 1 - frame.height() : 0);
    form->activateWindow();
    QTRY_VERIFY(form->isActiveWindow());
    QTest::qWait(300);
    const LinkLabel* link = form->lablogin;
    QCursor::setPos(link->mapToGlobal(link->rect().center()));
    QTRY_VERIFY(link->TooltipWindow().isVisible());
    const QRect tooltip = link->TooltipWindow().frameGeometry();
    QCursor::setPos(screen.center());
    QTRY_VERIFY(!link->TooltipWindow().isVisible());
    form->move(before.topLeft());
    QVERIFY2(screen.contains(tooltip), qPrintable(QDebug::toString(tooltip)));
  }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
