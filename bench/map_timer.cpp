// Starts a program, waits until it maps its first top-level window on the X
// server and until the first drawing reaches that window (an XDamage report),
// and prints the times from start to map and to first paint in milliseconds,
// the processor time all its threads had used by the first paint in
// milliseconds, and the program's resident memory one second later in
// kilobytes:
//   map_timer PROGRAM [ARGS...]  ->  "<map ms> <paint ms> <kB> <CPU ms>"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// The time on a processor of all the program's threads so far, from the
// scheduler's own count (nanoseconds, unlike the clock ticks of /proc/PID/stat).
double ProcessorMilliseconds(pid_t pid) {
  double ns = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double running = 0;
    if (schedstat >> running) ns += running;
  }
  return ns / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: map_timer PROGRAM [ARGS...]\n");
    return 64;
  }
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "map_timer: no X display\n");
    return 1;
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_damage_query_version_reply_t* version =
      xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr);
  std::free(version);
  const uint8_t damageEvent = xcb_get_extension_data(x, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
  xcb_flush(x);

  const auto start = std::chrono::steady_clock::now();
  auto since = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  // Every new top-level window is watched for drawing from its creation on,
  // so that no paint before the map report is missed.
  double mapMs = -1, paintMs = -1;
  xcb_window_t mapped = XCB_NONE;
  double firstDamage[64] = {};
  xcb_window_t watched[64] = {};
  int count = 0;
  while (paintMs < 0) {
    xcb_generic_event_t* event = xcb_wait_for_event(x);
    if (!event) break;
    const uint8_t type = event->response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY && count < 64) {
      auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
      if (!created->override_redirect) {
        watched[count++] = created->window;
        xcb_damage_create(x, xcb_generate_id(x), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(x);
      }
    } else if (type == XCB_MAP_NOTIFY && mapMs < 0) {
      auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (!map->override_redirect) {
        mapMs = since();
        mapped = map->window;
        for (int i = 0; i < count; ++i) {
          if (watched[i] == mapped && firstDamage[i] > 0) paintMs = firstDamage[i];
        }
      }
    } else if (type == damageEvent) {
      auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
      for (int i = 0; i < count; ++i) {
        if (watched[i] == damage->drawable && firstDamage[i] == 0) firstDamage[i] = since();
      }
      if (damage->drawable == mapped) paintMs = since();
    }
    std::free(event);
  }
  const double cpuMs = ProcessorMilliseconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long kb = ResidentKilobytes(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  xcb_disconnect(x);
  std::printf("%.1f %.1f %ld %.1f\n", mapMs, paintMs, kb, cpuMs);
  return mapMs < 0 || paintMs < 0 ? 1 : 0;
}
