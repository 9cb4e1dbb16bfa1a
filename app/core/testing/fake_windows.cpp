#include "core/testing/fake_windows.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tavro::app::core::testing {
namespace {

std::unexpected<Error> not_open() { return fail(ErrorKind::NotFound, std::string(kWindowNotOpen)); }
std::unexpected<Error> no_answer() { return fail(ErrorKind::Unavailable, "the window system did not answer"); }

const Screen* screen_holding(const ScreenList& list, const WindowRect& outer) {
  const std::int64_t cx = std::int64_t{outer.x} + outer.width / 2;
  const std::int64_t cy = std::int64_t{outer.y} + outer.height / 2;
  for (const auto& screen : list.screens) {
    if (cx >= screen.x && cy >= screen.y && cx < std::int64_t{screen.x} + screen.width &&
        cy < std::int64_t{screen.y} + screen.height) {
      return &screen;
    }
  }
  return nullptr;
}

}  // namespace

void FakeWindows::record(std::string_view request, std::string_view label) {
  requests_.push_back(std::string(request) + " " + std::string(label));
}

void FakeWindows::emit(const WindowEvent& event) {
  std::function<void(const WindowEvent&)> sink;
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
  }
  if (sink) sink(event);
}

bool FakeWindows::exists(std::string_view label) {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}

std::vector<std::string> FakeWindows::labels() {
  std::lock_guard lock(mutex_);
  return order_;
}

Result<void> FakeWindows::create(const assets::WindowOpening& opening) {
  std::lock_guard lock(mutex_);
  record("create", opening.decl.label);
  if (refuse_) return fail(ErrorKind::Unavailable, *refuse_);
  if (windows_.contains(opening.decl.label)) return fail(ErrorKind::InvalidInput, std::string(kWindowOpenAlready));
  State state;
  state.opening = opening;
  state.visible = opening.decl.visible;
  state.content_protected = opening.decl.content_protected;
  state.geometry = {0, 0, opening.decl.size.width, opening.decl.size.height};
  windows_.emplace(opening.decl.label, std::move(state));
  order_.push_back(opening.decl.label);
  return {};
}

Result<void> FakeWindows::change(std::string_view request, std::string_view label,
                                 const std::function<void(State&)>& apply) {
  std::function<void(std::string_view)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = before_change_;
  }
  if (hook) hook(request);
  std::lock_guard lock(mutex_);
  record(request, label);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  apply(found->second);
  return {};
}

void FakeWindows::before_change(std::function<void(std::string_view request)> hook) {
  std::lock_guard lock(mutex_);
  before_change_ = std::move(hook);
}

Result<void> FakeWindows::show(std::string_view label) {
  return change("show", label, [](State& w) { w.visible = true; });
}

Result<void> FakeWindows::hide(std::string_view label) {
  return change("hide", label, [](State& w) { w.visible = false; });
}

Result<void> FakeWindows::unminimize(std::string_view label) {
  return change("unminimize", label, [](State& w) { w.minimized = false; });
}

Result<void> FakeWindows::focus(std::string_view label) {
  return change("focus", label, [](State& w) { w.focused = true; });
}

Result<bool> FakeWindows::visible(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  return found->second.visible;
}

Result<bool> FakeWindows::minimized(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  return found->second.minimized;
}

Result<WindowRect> FakeWindows::geometry(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  return found->second.geometry;
}

Result<std::string> FakeWindows::address(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  return found->second.address;
}

Result<void> FakeWindows::run_script(std::string_view label, std::string_view script) {
  std::lock_guard lock(mutex_);
  record("script", label);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  found->second.scripts_run.emplace_back(script);
  return {};
}

Result<void> FakeWindows::set_content_protected(std::string_view label, bool hidden) {
  std::lock_guard lock(mutex_);
  record(hidden ? "protect" : "unprotect", label);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  found->second.content_protected = hidden;
  return {};
}

Result<bool> FakeWindows::content_protected(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  return found->second.content_protected;
}

Result<void> FakeWindows::set_theme(std::string_view label, assets::WindowTheme theme) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  found->second.theme = theme;
  ++found->second.themes_set;
  return {};
}

Result<void> FakeWindows::set_window_effect(std::string_view label, WindowEffect effect) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  found->second.effect = effect;
  return {};
}

Result<void> FakeWindows::destroy(std::string_view label) {
  {
    std::lock_guard lock(mutex_);
    record("destroy", label);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return not_open();
    windows_.erase(found);
    std::erase(order_, std::string(label));
  }
  emit({std::string(label), WindowEventKind::Destroyed});
  return {};
}

void FakeWindows::set_event_sink(std::function<void(const WindowEvent&)> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void FakeWindows::refuse_create(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  refuse_ = std::move(error);
}

bool FakeWindows::close(std::string_view label) {
  if (!exists(label)) return false;
  const WindowEvent asked{std::string(label), WindowEventKind::CloseRequested, CloseHold::asked()};
  emit(asked);
  if (asked.hold.kept()) return false;
  {
    std::lock_guard lock(mutex_);
    windows_.erase(windows_.find(label));
    std::erase(order_, std::string(label));
  }
  emit({std::string(label), WindowEventKind::Destroyed});
  return true;
}

void FakeWindows::send(std::string_view label, WindowEventKind kind) {
  WindowEvent event{std::string(label), kind};
  if (kind == WindowEventKind::CloseRequested) event.hold = CloseHold::asked();
  emit(event);
}

void FakeWindows::set_state(std::string_view label, bool visible, bool minimized) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return;
  found->second.visible = visible;
  found->second.minimized = minimized;
  found->second.focused = false;
}

void FakeWindows::set_address(std::string_view label, std::string address) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found != windows_.end()) found->second.address = std::move(address);
}

std::vector<std::string> FakeWindows::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeWindows::clear_requests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

std::optional<assets::WindowOpening> FakeWindows::opening(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return std::nullopt;
  return found->second.opening;
}

std::optional<FakeWindows::State> FakeWindows::state(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> FakeWindows::scripts_run(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return {};
  return found->second.scripts_run;
}

ScreenList FakeWindows::screens() {
  std::lock_guard lock(mutex_);
  return screens_;
}

void FakeWindows::set_screens(ScreenList screens) {
  std::lock_guard lock(mutex_);
  screens_ = std::move(screens);
}

}  // namespace tavro::app::core::testing

namespace tavro::app::core::testing {

Result<platform::WindowId> FakeWindows::native_id(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  if (failing_) return no_answer();
  return found->second.native_id;
}

Result<WindowPlacement> FakeWindows::placement(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  if (failing_) return no_answer();
  const State& w = found->second;
  const WindowRect inner{w.geometry.x + w.frame_left, w.geometry.y + w.frame_top,
                         w.geometry.width - static_cast<std::uint32_t>(w.frame_left + w.frame_right),
                         w.geometry.height - static_cast<std::uint32_t>(w.frame_top + w.frame_bottom)};
  return WindowPlacement{w.geometry, inner};
}

Result<Screen> FakeWindows::screen_of(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return not_open();
  if (failing_) return no_answer();
  const Screen* screen = screen_holding(screens_, found->second.geometry);
  if (screen == nullptr) return fail(ErrorKind::NotFound, "the window is on no monitor");
  return *screen;
}

Result<void> FakeWindows::set_size_limits(std::string_view label, std::optional<assets::LogicalSize> min,
                                          std::optional<assets::LogicalSize> max) {
  return change("limits", label, [&](State& w) {
    w.min_size = min;
    w.max_size = max;
  });
}

Result<void> FakeWindows::set_resizable(std::string_view label, bool resizable) {
  return change("resizable", label, [&](State& w) { w.resizable = resizable; });
}

Result<void> FakeWindows::set_size(std::string_view label, std::uint32_t width, std::uint32_t height) {
  return change("size " + std::to_string(width) + "x" + std::to_string(height), label, [&](State& w) {
    w.geometry.width = width + static_cast<std::uint32_t>(w.frame_left + w.frame_right);
    w.geometry.height = height + static_cast<std::uint32_t>(w.frame_top + w.frame_bottom);
  });
}

Result<void> FakeWindows::set_logical_size(std::string_view label, assets::LogicalSize size) {
  double scale = 1.0;
  {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    if (found != windows_.end()) {
      if (const Screen* screen = screen_holding(screens_, found->second.geometry)) scale = screen->scale;
    }
  }
  return set_size(label, static_cast<std::uint32_t>(std::lround(size.width * scale)),
                  static_cast<std::uint32_t>(std::lround(size.height * scale)));
}

Result<void> FakeWindows::set_position(std::string_view label, std::int32_t x, std::int32_t y) {
  return change("position " + std::to_string(x) + "," + std::to_string(y), label, [&](State& w) {
    w.geometry.x = x;
    w.geometry.y = y;
  });
}

Result<void> FakeWindows::set_on_top(std::string_view label, bool on) {
  return change(on ? "on-top" : "not-on-top", label, [&](State& w) { w.on_top = on; });
}

Result<PagePoint> FakeWindows::pointer_in(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (windows_.find(label) == windows_.end()) return not_open();
  if (!page_pointer_) return fail(ErrorKind::Unavailable, "no pointer");
  return *page_pointer_;
}

Result<void> FakeWindows::set_pass_through(std::string_view label, bool through) {
  return change(through ? "pass-through" : "take-clicks", label, [&](State& w) { w.pass_through = through; });
}

void FakeWindows::set_page_pointer(std::optional<PagePoint> point) {
  std::lock_guard lock(mutex_);
  page_pointer_ = point;
}

Result<void> FakeWindows::redraw(std::string_view label) {
  return change("redraw", label, [](State&) {});
}

Result<void> FakeWindows::print_page(std::string_view label) {
  std::optional<std::string> refused;
  {
    std::lock_guard lock(mutex_);
    refused = refuse_print_;
  }
  TAVRO_TRY(change("print", label, [](State&) {}));
  if (refused) return fail(ErrorKind::Unavailable, *refused);
  return {};
}

void FakeWindows::refuse_print(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  refuse_print_ = std::move(error);
}

Result<Pointer> FakeWindows::pointer() {
  std::lock_guard lock(mutex_);
  if (!pointer_) return fail(ErrorKind::Unavailable, "no pointer");
  return *pointer_;
}

Result<void> FakeWindows::start_system_move(std::string_view label) {
  std::optional<std::string> refused;
  {
    std::lock_guard lock(mutex_);
    refused = refuse_move_;
  }
  if (refused) {
    auto done = change("system-move", label, [](State&) {});
    if (!done) return done;
    return fail(ErrorKind::Unavailable, *refused);
  }
  return change("system-move", label, [](State&) {});
}

void FakeWindows::set_pointer(std::optional<Pointer> pointer) {
  std::lock_guard lock(mutex_);
  pointer_ = pointer;
}

void FakeWindows::refuse_system_move(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  refuse_move_ = std::move(error);
}

void FakeWindows::set_geometry(std::string_view label, WindowRect outer) {
  std::lock_guard lock(mutex_);
  if (const auto found = windows_.find(label); found != windows_.end()) found->second.geometry = outer;
}

void FakeWindows::set_frame(std::string_view label, std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom) {
  std::lock_guard lock(mutex_);
  if (const auto found = windows_.find(label); found != windows_.end()) {
    found->second.frame_left = left;
    found->second.frame_top = top;
    found->second.frame_right = right;
    found->second.frame_bottom = bottom;
  }
}

void FakeWindows::set_native_id(std::string_view label, platform::WindowId id) {
  std::lock_guard lock(mutex_);
  if (const auto found = windows_.find(label); found != windows_.end()) found->second.native_id = id;
}

void FakeWindows::fail_queries(bool fail) {
  std::lock_guard lock(mutex_);
  failing_ = fail;
}

}  // namespace tavro::app::core::testing
