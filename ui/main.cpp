// The application shell: start-up, the title, the converter window as main
// window, and the message loop. The command line holds only --help,
// --version and Qt's own options.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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
    const std::string where = display && *display ? std::string("DISPLAY=") + display : "DISPLAY is not set";
    std::fprintf(stderr, "velmora: cannot open the window: no display could be reached (%s)\n", where.c_str());
    _exit(1);
  }
  if (gStarting && context.category && QByteArray(context.category).startsWith("qt.qpa")) return;
  gDefaultHandler(type, context, text);
}

constexpr int kExitUsage = 64;

constexpr char kUsage[] = "Usage: velmora [--help | --version] [Qt options]\n";
constexpr char kHelp[] =
    "\n"
    "Opens the Velmora window, which converts radio-frequency power between dBm\n"
    "and watts with 15 significant digits of an 80-bit extended computation.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the name and version\n"
    "\n"
    "Qt's own options (-platform, -display, -style, ...) are taken as in any Qt\n"
    "program. The decimal separator follows the numeric locale (LC_ALL,\n"
    "LC_NUMERIC, LANG). velmora-convert converts from a shell.\n";

// Prints `text` on standard output; the status, or 74 (EX_IOERR) when it
// could not be written.
int Print(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("velmora: cannot write the output");
    return 74;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered without a display and without a window.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Print((std::string(kUsage) + kHelp).c_str());
    if (arg == "--version") return Print("velmora " VELMORA_VERSION "\n");
  }
  gDefaultHandler = qInstallMessageHandler(StartupMessageHandler);
  QApplication app(argc, argv);
  gStarting = false;
  // What Qt did not take as its own is not an option of this program.
  if (argc > 1) {
    std::fprintf(stderr, "velmora: unknown argument '%s'\n%s", argv[1], kUsage);
    return kExitUsage;
  }
  velmora::ui::InitialiseShell();
  velmora::ui::Tfrm_Velmora frm_Velmora;
  frm_Velmora.show();
  return app.exec();
}
