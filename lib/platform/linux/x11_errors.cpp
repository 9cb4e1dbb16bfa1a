#include "platform/linux/x11_errors.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace tavro::platform {
namespace {

std::atomic<XErrorHandler> g_previous{nullptr};
std::mutex g_displays_mutex;
std::vector<Display*> g_displays;
bool g_handler_set = false;  // guarded by g_displays_mutex
// Xlib calls the handler on the thread that reads the error, the one waiting in XSync for its reply.
thread_local X11Errors t_errors;

int note_error(Display* display, XErrorEvent* error) {
  bool ours = false;
  {
    std::lock_guard lock(g_displays_mutex);
    ours = std::find(g_displays.begin(), g_displays.end(), display) != g_displays.end();
  }
  if (ours) {
    t_errors.any = true;
    if (error->error_code == BadAccess) t_errors.access_refused = true;
    return 0;
  }
  XErrorHandler previous = g_previous.load();
  return previous != nullptr ? previous(display, error) : 0;
}

}  // namespace

void x11_errors_watch(Display* display) {
  std::lock_guard lock(g_displays_mutex);
  if (!g_handler_set) {
    XErrorHandler previous = XSetErrorHandler(note_error);
    if (previous != note_error) g_previous.store(previous);
    g_handler_set = true;
  }
  g_displays.push_back(display);
}

void x11_errors_forget(Display* display) {
  std::lock_guard lock(g_displays_mutex);
  std::erase(g_displays, display);
}

X11Errors x11_errors_take() {
  const X11Errors errors = t_errors;
  t_errors = {};
  return errors;
}

}  // namespace tavro::platform
