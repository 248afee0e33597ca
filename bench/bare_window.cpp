// The baseline of the start-up benchmark: a bare Qt window with one line edit.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare");
  window.resize(491, 220);
  QLineEdit edit(&window);
  edit.setGeometry(67, 63, 153, 19);
  window.show();
  return app.exec();
}
