// Build-time image maker: writes the logo as PNG at every pixel density the
// window draws it at, so the program itself needs neither a JPEG decoder nor
// an SVG renderer; and the program icon as PNG at each size desktops ask for.
//   render_images LOGO.jpg LOGO.svg OUT_DIR RATIO...
// OUT_DIR/logo.png holds the JPEG's own pixels (scale 1 stays exactly as the
// picture was made); OUT_DIR/logo@<RATIO>x.png renders the SVG at that ratio.
//   render_images --icon ICON.svg OUT_DIR SIZE...
// OUT_DIR/velmora-<SIZE>.png renders the icon, transparent around its badge.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>

namespace {

int RenderIcons(int argc, char** argv) {
  QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "render_images: cannot read %s\n", argv[2]);
    return 1;
  }
  const QString outDir = QString::fromLocal8Bit(argv[3]);
  for (int i = 4; i < argc; ++i) {
    const int size = QByteArray(argv[i]).toInt();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    if (!image.save(outDir + QString("/velmora-%1.png").arg(size), "png")) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Renders into images only: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc >= 3 && QByteArray(argv[1]) == "--icon") return RenderIcons(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: render_images LOGO.jpg LOGO.svg OUT_DIR RATIO...\n");
    return 64;
  }
  const QString outDir = QString::fromLocal8Bit(argv[3]);
  QImageReader jpeg(QString::fromLocal8Bit(argv[1]), "jpeg");
  const QImage base = jpeg.read().convertToFormat(QImage::Format_RGB32);
  if (base.isNull() || !base.save(outDir + "/logo.png", "png")) {
    std::fprintf(stderr, "render_images: cannot convert %s\n", argv[1]);
    return 1;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "render_images: cannot read %s\n", argv[2]);
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    const QString ratioText = QString::fromLocal8Bit(argv[i]);
    const double ratio = ratioText.toDouble();
    QImage image(int(std::lround(base.width() * ratio)), int(std::lround(base.height() * ratio)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    svg.render(&painter, QRectF(0, 0, image.width(), image.height()));
    painter.end();
    if (!image.save(outDir + "/logo@" + ratioText + "x.png", "png")) return 1;
  }
  return 0;
}
