// The application shell: start-up, the title, the converter window as main
// window, and the message loop. The program reads no command line.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Convert.h"
#include "shell.h"

namespace {

// Without a display Qt prints several lines and aborts. While starting, the
// platform layer's warnings are held back, and a fatal message ends the
// program with one line that names the problem.
QtMessageHandler gDefaultHandler = nullptr;
bool gStarting = true;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (gStarting && type == QtFatalMsg) {
    const char* display = std::getenv("DISPLAY");
    const std::string where =
        display && *display ? std::string("DISPLAY=") + display : "DISPLAY is not set";
    std::fprintf(stderr, "velmora: cannot open the window: no display could be reached (%s)\n",
                 where.c_str());
    _exit(1);
  }
  if (gStarting && context.category && QByteArray(context.category).startsWith("qt.qpa")) return;
  gDefaultHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  gDefaultHandler = qInstallMessageHandler(StartupMessageHandler);
  QApplication app(argc, argv);
  gStarting = false;
  InitialiseShell();
  Tfrm_Velmora frm_Velmora;
  frm_Velmora.show();
  return app.exec();
}
