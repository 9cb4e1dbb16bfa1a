// FakeWindows: a recording Windows for tests. Keeps each window's opening and state, records every request in
// order as "<request> <label>" ("create setup", "show setup", "script setup"), and can be told to refuse
// creating. close() plays a user closing a window: the window goes and the event sink hears CloseRequested
// and Destroyed. Any thread.
//
//   FakeWindows windows;
//   windows.set_event_sink([&app](const WindowEvent& e) { app_window_event(app, e); });
//   ... code under test ...
//   EXPECT_EQ(windows.opening("setup")->decl.size, (LogicalSize{760, 640}));
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/windows/windows.h"

namespace tavro::app::core::testing {

class FakeWindows final : public Windows {
 public:
  struct State {
    assets::WindowOpening opening;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool content_protected = false;
    std::string address = "about:blank";
    std::vector<std::string> scripts_run;
    WindowRect geometry;  // the outer rectangle
    // The frame the window manager adds around the inner rectangle: left, top, right, bottom.
    std::int32_t frame_left = 0, frame_top = 0, frame_right = 0, frame_bottom = 0;
    platform::WindowId native_id = 0;
    std::optional<assets::LogicalSize> min_size, max_size;
    bool resizable = true;
    bool on_top = false;
    bool pass_through = false;
    std::optional<assets::WindowTheme> theme;  // the last set_theme (not in requests(), which many tests compare whole)
    std::size_t themes_set = 0;
    std::optional<WindowEffect> effect;  // the last set_window_effect (not in requests() either)
  };

  bool exists(std::string_view label) override;
  std::vector<std::string> labels() override;
  [[nodiscard]] Result<void> create(const assets::WindowOpening& opening) override;
  [[nodiscard]] Result<void> show(std::string_view label) override;
  [[nodiscard]] Result<void> hide(std::string_view label) override;
  [[nodiscard]] Result<void> unminimize(std::string_view label) override;
  [[nodiscard]] Result<void> focus(std::string_view label) override;
  [[nodiscard]] Result<bool> visible(std::string_view label) override;
  [[nodiscard]] Result<bool> minimized(std::string_view label) override;
  [[nodiscard]] Result<WindowRect> geometry(std::string_view label) override;
  [[nodiscard]] Result<std::string> address(std::string_view label) override;
  [[nodiscard]] Result<void> run_script(std::string_view label, std::string_view script) override;
  [[nodiscard]] Result<void> set_content_protected(std::string_view label, bool hidden) override;
  [[nodiscard]] Result<bool> content_protected(std::string_view label) override;
  [[nodiscard]] Result<void> set_theme(std::string_view label, assets::WindowTheme theme) override;
  [[nodiscard]] Result<void> set_window_effect(std::string_view label, WindowEffect effect) override;
  [[nodiscard]] Result<void> destroy(std::string_view label) override;
  ScreenList screens() override;
  [[nodiscard]] Result<platform::WindowId> native_id(std::string_view label) override;
  [[nodiscard]] Result<WindowPlacement> placement(std::string_view label) override;
  [[nodiscard]] Result<Screen> screen_of(std::string_view label) override;
  [[nodiscard]] Result<void> set_size_limits(std::string_view label, std::optional<assets::LogicalSize> min,
                                             std::optional<assets::LogicalSize> max) override;
  [[nodiscard]] Result<void> set_resizable(std::string_view label, bool resizable) override;
  [[nodiscard]] Result<void> set_size(std::string_view label, std::uint32_t width, std::uint32_t height) override;
  [[nodiscard]] Result<void> set_logical_size(std::string_view label, assets::LogicalSize size) override;
  [[nodiscard]] Result<void> set_position(std::string_view label, std::int32_t x, std::int32_t y) override;
  [[nodiscard]] Result<void> set_on_top(std::string_view label, bool on) override;
  [[nodiscard]] Result<PagePoint> pointer_in(std::string_view label) override;
  [[nodiscard]] Result<void> set_pass_through(std::string_view label, bool through) override;
  [[nodiscard]] Result<void> redraw(std::string_view label) override;
  [[nodiscard]] Result<Pointer> pointer() override;
  [[nodiscard]] Result<void> start_system_move(std::string_view label) override;
  // print_page: records "print <label>"; fails with the text of refuse_print.
  [[nodiscard]] Result<void> print_page(std::string_view label) override;

  // Test controls.
  void set_event_sink(std::function<void(const WindowEvent&)> sink);
  void refuse_create(std::optional<std::string> error);  // every create fails with this text; nullopt: none
  // close: as a user closing it; a handler that keeps it open leaves it there. Answers whether it went.
  bool close(std::string_view label);
  // send: reports `kind` of the window `label` to the event sink, as the shell would.
  void send(std::string_view label, WindowEventKind kind);
  void set_state(std::string_view label, bool visible, bool minimized);
  void set_address(std::string_view label, std::string address);
  void set_screens(ScreenList screens);
  // set_geometry: the window's outer rectangle, as a user moving it (no event is sent).
  void set_geometry(std::string_view label, WindowRect outer);
  // set_frame: the frame around the inner rectangle (sizes then count the inner one, positions the outer).
  void set_frame(std::string_view label, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  void set_native_id(std::string_view label, platform::WindowId id);
  // set_page_pointer: where the mouse pointer is, in page pixels of every window; none: the query fails.
  void set_page_pointer(std::optional<PagePoint> point);
  // fail_queries: placement, screen_of and native_id fail, as a window system that does not answer.
  void fail_queries(bool fail);
  // set_pointer: what pointer() answers; none: it fails. refuse_system_move: start_system_move fails so.
  void set_pointer(std::optional<Pointer> pointer);
  void refuse_system_move(std::optional<std::string> error);
  void refuse_print(std::optional<std::string> error);
  // before_change: runs `hook` with the request's name before each change of a window's state (show, limits,
  // size, ...), outside the fake's lock, as another thread acting in the middle of a caller's requests would.
  void before_change(std::function<void(std::string_view request)> hook);

  // What happened.
  std::vector<std::string> requests() const;
  void clear_requests();
  std::optional<assets::WindowOpening> opening(std::string_view label) const;
  std::optional<State> state(std::string_view label) const;
  std::vector<std::string> scripts_run(std::string_view label) const;

 private:
  void record(std::string_view request, std::string_view label);  // requires mutex_
  [[nodiscard]] Result<void> change(std::string_view request, std::string_view label,
                                    const std::function<void(State&)>& apply);
  void emit(const WindowEvent& event);

  mutable std::mutex mutex_;
  std::map<std::string, State, std::less<>> windows_;
  std::vector<std::string> order_;
  std::vector<std::string> requests_;
  std::optional<std::string> refuse_;
  ScreenList screens_;
  bool failing_ = false;
  std::optional<Pointer> pointer_;
  std::optional<std::string> refuse_move_;
  std::optional<std::string> refuse_print_;
  std::function<void(const WindowEvent&)> sink_;
  std::function<void(std::string_view)> before_change_;
  std::optional<PagePoint> page_pointer_;
};

}  // namespace tavro::app::core::testing
