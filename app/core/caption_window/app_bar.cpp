/*
 * Reserves a screen edge for one window and remembers the grant in a single process-wide slot.
 * Registering asks the window manager for the desktop size and the other windows' reservations,
 * fits the strip into what they leave, and records the result only once the manager has accepted
 * it. Each entry point holds the slot's mutex to its end, so removal and queries do not see a
 * half-made registration.
 */
#include "core/caption_window/app_bar.h"

#include <mutex>
#include <vector>

#include "core/app.h"

namespace tavro::app::core {
namespace {

struct AppBarSlot {
  std::mutex mutex;
  bool registered = false;
  platform::WindowManager* wm = nullptr;
  platform::WindowId window = 0;
  WmRect rect;
};

AppBarSlot& slot() {
  static AppBarSlot* the_slot = new AppBarSlot;  // never destroyed: the panic hook may use it at exit
  return *the_slot;
}

// The caller holds the mutex. The manager stored at registration is used, since the App's current
// one may differ.
void clear_locked(AppBarSlot& s) {
  if (!s.registered) return;
  if (s.wm != nullptr) (void)s.wm->set_reserved_edge(s.window, {});
  s.registered = false;
  s.wm = nullptr;
  s.window = 0;
  s.rect = {};
}

}  // namespace

std::optional<WmRect> app_bar_register(App& app, std::string_view label, bool bottom, std::int32_t thickness,
                                       const WmRect& monitor) {
  AppBarSlot& s = slot();
  std::lock_guard lock(s.mutex);
  platform::WindowManager* wm = app.window_manager();
  if (wm == nullptr) return std::nullopt;
  auto id = app.windows().native_id(label);
  if (!id) return std::nullopt;
  if (s.registered && (s.window != *id || s.wm != wm)) clear_locked(s);

  const WmRect request = app_bar_request(bottom, thickness, monitor);
  auto desktop = wm->desktop_size();
  if (!desktop) return std::nullopt;
  std::vector<platform::WindowReservation> others;
  if (auto edges = wm->reserved_edges()) {
    for (const auto& edge : *edges) {
      // Counting the strip's own reservation would push it inwards when the same window registers
      // again.
      if (edge.window != *id) others.push_back(edge);
    }
  }
  const WmRect granted = app_bar_grant(request, free_area(monitor, others, *desktop), bottom, thickness);
  if (!wm->set_reserved_edge(*id, app_bar_edge(granted, bottom, *desktop))) {
    // A refusal also drops an earlier grant to this window.
    clear_locked(s);
    return std::nullopt;
  }
  s.registered = true;
  s.wm = wm;
  s.window = *id;
  s.rect = granted;
  return granted;
}

void app_bar_remove() {
  AppBarSlot& s = slot();
  std::lock_guard lock(s.mutex);
  clear_locked(s);
}

std::optional<WmRect> app_bar_rect() {
  AppBarSlot& s = slot();
  std::lock_guard lock(s.mutex);
  if (!s.registered) return std::nullopt;
  return s.rect;
}

}  // namespace tavro::app::core
