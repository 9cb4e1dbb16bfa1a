// FakeWindowManager: a window manager for tests. The test sets the active window and each window's process,
// class, states and types; activation, restacking, keep-on-top and reserved edges change the fake's active
// window, stacking order and states and are recorded in order ("activate 7", "below 7 3", "top 7", "above 7 on",
// "edge 7"). fail_queries() makes every query fail, as a display that went away; refuse_activation() makes
// the window manager leave the active window as it is. Any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_manager.h"

namespace tavro::platform {

class FakeWindowManager final : public WindowManager {
 public:
  struct Window {
    std::uint32_t pid = 0;
    std::string window_class;
    WindowStates states;
    std::vector<WindowType> types = {WindowType::Normal};
    ReservedEdge edge;
    WmRect rect{0, 0, 100, 100};
  };

  Result<std::optional<WindowId>> active_window() override;
  Result<std::uint32_t> window_pid(WindowId window) override;
  Result<std::string> window_class(WindowId window) override;
  bool window_exists(WindowId window) override;
  Result<void> activate(WindowId window) override;
  Result<std::vector<WindowId>> stacking() override;
  Result<WindowStates> window_states(WindowId window) override;
  Result<std::vector<WindowType>> window_types(WindowId window) override;
  Result<void> restack_below(WindowId window, WindowId sibling) override;
  Result<void> raise_on_top(WindowId window) override;
  Result<void> set_keep_on_top(WindowId window, bool on) override;
  Result<void> set_reserved_edge(WindowId window, const ReservedEdge& edge) override;
  Result<std::vector<WindowReservation>> reserved_edges() override;
  Result<WmRect> desktop_size() override;
  Result<WmRect> work_area() override;
  Result<WmRect> window_rect(WindowId window) override;
  Result<bool> primary_button_down() override;

  // Test controls.
  void add(WindowId id, Window window);  // on top of the stacking order
  void remove(WindowId id);
  void set_active(std::optional<WindowId> id);
  void set_primary_down(bool down);
  void set_desktop(WmRect desktop, WmRect work_area);
  void fail_queries(bool fail);
  void refuse_activation(bool refuse);

  // What happened.
  std::vector<std::string> requests() const;
  void clear_requests();
  std::optional<Window> window(WindowId id) const;
  // active_queries: how many times the active window was asked for.
  std::size_t active_queries() const;

 private:
  Result<void> known(WindowId id) const;  // requires mutex_

  mutable std::mutex mutex_;
  std::map<WindowId, Window> windows_;
  std::vector<WindowId> stacking_;
  std::optional<WindowId> active_;
  bool primary_down_ = false;
  WmRect desktop_{0, 0, 1920, 1080};
  WmRect work_area_{0, 0, 1920, 1080};
  bool failing_ = false;
  bool refusing_activation_ = false;
  std::size_t active_queries_ = 0;
  std::vector<std::string> requests_;
};

}  // namespace tavro::platform
