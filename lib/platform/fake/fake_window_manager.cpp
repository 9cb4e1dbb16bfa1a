/*
 * Simulates a window manager in memory: a table of windows, a stacking list from bottom to top,
 * and the active window. Queries read this state; requests change it and are logged as short texts
 * such as "activate 5" for tests to compare. Queries and requests about a window first pass a
 * common check that it exists and that failure is not switched on. Test controls and inspection
 * calls skip that check, and one mutex guards everything.
 */
#include "platform/fake/fake_window_manager.h"

#include <algorithm>
#include <string>

namespace tavro::platform {
namespace {

// An unknown window and a switched-off manager give this same error, so callers cannot tell them
// apart.
std::unexpected<Error> no_answer() { return fail(ErrorKind::Unavailable, "the window manager did not answer"); }

}  // namespace

// Takes no lock itself: callers must already hold mutex_, and locking it again here would
// deadlock. Once it succeeds, windows_.at(id) cannot throw while the lock is held.
Result<void> FakeWindowManager::known(WindowId id) const {
  if (failing_ || !windows_.contains(id)) return no_answer();
  return {};
}

Result<std::optional<WindowId>> FakeWindowManager::active_window() {
  std::lock_guard lock(mutex_);
  // Counted before the failure check, so failed queries count too.
  ++active_queries_;
  if (failing_) return no_answer();
  // No active window is a successful answer holding nullopt, not an error.
  return active_;
}

Result<std::uint32_t> FakeWindowManager::window_pid(WindowId window) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  return windows_.at(window).pid;
}

Result<std::string> FakeWindowManager::window_class(WindowId window) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  return windows_.at(window).window_class;
}

bool FakeWindowManager::window_exists(WindowId window) {
  std::lock_guard lock(mutex_);
  // While failure is switched on, this says false even for a window in the table.
  return known(window).has_value();
}

Result<void> FakeWindowManager::activate(WindowId window) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  requests_.push_back("activate " + std::to_string(window));
  // A refused activation is still logged and reported as success; only the active window and the
  // stacking stay as they were, so callers learn of it by asking again.
  if (!refusing_activation_) {
    active_ = window;
    // Taken out before being appended, so that each window stands in the list once; the end of the
    // list is the top.
    std::erase(stacking_, window);
    stacking_.push_back(window);
  }
  return {};
}

Result<std::vector<WindowId>> FakeWindowManager::stacking() {
  std::lock_guard lock(mutex_);
  if (failing_) return no_answer();
  return stacking_;
}

Result<WindowStates> FakeWindowManager::window_states(WindowId window) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  return windows_.at(window).states;
}

Result<std::vector<WindowType>> FakeWindowManager::window_types(WindowId window) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  return windows_.at(window).types;
}

Result<void> FakeWindowManager::restack_below(WindowId window, WindowId sibling) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  TAVRO_TRY(known(sibling));
  requests_.push_back("below " + std::to_string(window) + " " + std::to_string(sibling));
  // Removed before the sibling is looked up, since erasing afterwards would spoil the iterator.
  // With {1, 2, 3}, putting 3 below 1 gives {3, 1, 2}.
  std::erase(stacking_, window);
  stacking_.insert(std::find(stacking_.begin(), stacking_.end(), sibling), window);
  // A window put below an ordinary one leaves the kept-on-top layer.
  if (!windows_.at(sibling).states.above) windows_.at(window).states.above = false;
  return {};
}

Result<void> FakeWindowManager::raise_on_top(WindowId window) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  requests_.push_back("top " + std::to_string(window));
  std::erase(stacking_, window);
  // Changes the order only: neither the active window nor the kept-on-top state moves with it.
  stacking_.push_back(window);
  return {};
}

Result<void> FakeWindowManager::set_keep_on_top(WindowId window, bool on) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  requests_.push_back("above " + std::to_string(window) + (on ? " on" : " off"));
  // Sets the state only; the stacking list keeps its order.
  windows_.at(window).states.above = on;
  return {};
}

Result<void> FakeWindowManager::set_reserved_edge(WindowId window, const ReservedEdge& edge) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  requests_.push_back("edge " + std::to_string(window));
  // Replaces the earlier edge whole; a default ReservedEdge takes the window out of
  // reserved_edges().
  windows_.at(window).edge = edge;
  return {};
}

Result<std::vector<WindowReservation>> FakeWindowManager::reserved_edges() {
  std::lock_guard lock(mutex_);
  if (failing_) return no_answer();
  std::vector<WindowReservation> found;
  for (const auto& [id, window] : windows_) {
    // An edge equal to the default one counts as no reservation.
    if (!(window.edge == ReservedEdge{})) found.push_back({id, window.edge});
  }
  return found;
}

Result<WmRect> FakeWindowManager::desktop_size() {
  std::lock_guard lock(mutex_);
  if (failing_) return no_answer();
  return desktop_;
}

Result<WmRect> FakeWindowManager::window_rect(WindowId window) {
  std::lock_guard lock(mutex_);
  TAVRO_TRY(known(window));
  return windows_.at(window).rect;
}

Result<bool> FakeWindowManager::primary_button_down() {
  std::lock_guard lock(mutex_);
  // Does not look at the failure switch, so it answers while other queries fail.
  return primary_down_;
}

Result<WmRect> FakeWindowManager::work_area() {
  std::lock_guard lock(mutex_);
  if (failing_) return no_answer();
  return work_area_;
}

void FakeWindowManager::add(WindowId id, Window window) {
  std::lock_guard lock(mutex_);
  windows_[id] = std::move(window);
  // Adding an id again replaces its window and moves it to the top without a duplicate. The active
  // window does not change.
  std::erase(stacking_, id);
  stacking_.push_back(id);
}

void FakeWindowManager::remove(WindowId id) {
  std::lock_guard lock(mutex_);
  windows_.erase(id);
  std::erase(stacking_, id);
  // Removing the active window leaves none active; the next one in the stacking does not take
  // over.
  if (active_ == id) active_.reset();
}

void FakeWindowManager::set_active(std::optional<WindowId> id) {
  std::lock_guard lock(mutex_);
  // The id is not checked against the table, and neither the stacking nor the request log changes.
  active_ = id;
}

void FakeWindowManager::set_primary_down(bool down) {
  std::lock_guard lock(mutex_);
  primary_down_ = down;
}

void FakeWindowManager::set_desktop(WmRect desktop, WmRect work_area) {
  std::lock_guard lock(mutex_);
  desktop_ = desktop;
  // Both rectangles are stored as given; the work area is not worked out from reserved edges.
  work_area_ = work_area;
}

void FakeWindowManager::fail_queries(bool fail) {
  std::lock_guard lock(mutex_);
  // Stops requests as well as queries; requests that fail this way are not logged and change
  // nothing.
  failing_ = fail;
}

void FakeWindowManager::refuse_activation(bool refuse) {
  std::lock_guard lock(mutex_);
  refusing_activation_ = refuse;
}

std::vector<std::string> FakeWindowManager::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeWindowManager::clear_requests() {
  std::lock_guard lock(mutex_);
  // Clears only the log, so a test can set up state first and then compare just what follows.
  requests_.clear();
}

std::size_t FakeWindowManager::active_queries() const {
  std::lock_guard lock(mutex_);
  return active_queries_;
}

std::optional<FakeWindowManager::Window> FakeWindowManager::window(WindowId id) const {
  std::lock_guard lock(mutex_);
  // Looks in the table directly and not through known(), so a test can inspect a window while
  // failure is switched on.
  const auto found = windows_.find(id);
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tavro::platform
