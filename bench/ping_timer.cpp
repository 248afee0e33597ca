// Measures how soon a window's program answers the window manager's ping
// (_NET_WM_PING): sends one every 0.2 s for DURATION seconds and prints the
// longest and the median wait in milliseconds, and the count of pings never
// answered within the run:
//   ping_timer WINDOW DURATION  ->  "<longest ms> <median ms> <unanswered>"
// The answer goes to the root window, which only the window manager hears;
// so this tool acts as one: run it on a display without a window manager.
// It maps and configures what the program asks, as a plain manager would.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <vector>

namespace {

constexpr auto kInterval = std::chrono::milliseconds(200);

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ping_timer WINDOW DURATION\n");
    return 64;
  }
  const xcb_window_t window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const double duration = std::strtod(argv[2], nullptr);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "ping_timer: no X display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  if (xcb_generic_error_t* error =
          xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask))) {
    std::fprintf(stderr, "ping_timer: a window manager is running\n");
    std::free(error);
    return 1;
  }
  const xcb_atom_t protocols = Atom(x, "WM_PROTOCOLS"), ping = Atom(x, "_NET_WM_PING");

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(duration));
  std::map<uint32_t, Clock::time_point> waiting;  // by the ping's serial
  std::vector<double> waits;
  uint32_t serial = 1;
  auto next = start;
  while (Clock::now() < end || (!waiting.empty() && Clock::now() < end + std::chrono::seconds(10))) {
    const auto now = Clock::now();
    if (now >= next && now < end) {
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = window;
      event.type = protocols;
      event.data.data32[0] = ping;
      event.data.data32[1] = serial;  // the timestamp field carries the serial
      event.data.data32[2] = window;
      xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
      xcb_flush(x);
      waiting[serial++] = now;
      next += kInterval;
    }
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    poll(&fd, 1, 10);
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      switch (event->response_type & 0x7F) {
        case XCB_CLIENT_MESSAGE: {
          auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
          if (message->type == protocols && message->data.data32[0] == ping) {
            const auto sent = waiting.find(message->data.data32[1]);
            if (sent != waiting.end()) {
              waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent->second).count());
              waiting.erase(sent);
            }
          }
          break;
        }
        case XCB_MAP_REQUEST: xcb_map_window(x, reinterpret_cast<xcb_map_request_event_t*>(event)->window); break;
        case XCB_CONFIGURE_REQUEST: {
          auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
          const uint32_t values[] = {uint32_t(request->x), uint32_t(request->y), request->width, request->height};
          xcb_configure_window(
              x, request->window,
              XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
          break;
        }
        default: break;
      }
      std::free(event);
      xcb_flush(x);
    }
  }
  std::sort(waits.begin(), waits.end());
  const double longest = waits.empty() ? 0 : waits.back();
  const double median = waits.empty() ? 0 : waits[waits.size() / 2];
  std::printf("%.1f %.1f %zu\n", longest, median, waiting.size());
  xcb_disconnect(x);
  return 0;
}
