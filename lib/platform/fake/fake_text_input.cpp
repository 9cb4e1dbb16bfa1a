/*
 * Plays a keyboard whose state is two countdowns: how many more asks report held modifiers, and
 * how many more events are taken before sending is blocked. Queries and sends use these up, and
 * the getters show what arrived. One mutex guards it all.
 */
#include "platform/fake/fake_text_input.h"

#include <algorithm>
#include <string>

namespace tavro::platform {

Result<std::uint8_t> FakeTextInput::modifiers_held() {
  std::lock_guard lock(mutex_);
  // Counted before the unsupported check, so failed asks count too.
  ++held_queries_;
  if (unsupported_) return fail(ErrorKind::Unsupported, std::string(kInputUnsupported));
  if (held_asks_ == 0) return std::uint8_t{0};
  --held_asks_;
  return held_;
}

Result<void> FakeTextInput::send_keys(std::span<const KeyEvent> events) {
  std::lock_guard lock(mutex_);
  if (unsupported_) return fail(ErrorKind::Unsupported, std::string(kInputUnsupported));
  // With block_after(3), a first batch of 2 passes and leaves 1; a second batch of 2 has 1 event
  // taken and fails. Later non-empty batches are logged empty and fail until block_after is called
  // again.
  const std::size_t taken = taken_before_block_ ? std::min(*taken_before_block_, events.size()) : events.size();
  batches_.emplace_back(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(taken));
  if (taken_before_block_) *taken_before_block_ -= taken;
  if (taken < events.size()) return fail(ErrorKind::Unavailable, std::string(kInputBlocked));
  return {};
}

void FakeTextInput::set_held(std::uint8_t held, std::size_t asks) {
  std::lock_guard lock(mutex_);
  held_ = held;
  held_asks_ = asks;
}

void FakeTextInput::block_after(std::optional<std::size_t> events) {
  std::lock_guard lock(mutex_);
  // nullopt lifts the block; 0 refuses the very next event.
  taken_before_block_ = events;
}

void FakeTextInput::unsupported(bool on) {
  std::lock_guard lock(mutex_);
  unsupported_ = on;
}

std::vector<std::vector<KeyEvent>> FakeTextInput::batches() const {
  std::lock_guard lock(mutex_);
  return batches_;
}

std::vector<KeyEvent> FakeTextInput::sent() const {
  std::lock_guard lock(mutex_);
  std::vector<KeyEvent> all;
  for (const auto& batch : batches_) all.insert(all.end(), batch.begin(), batch.end());
  return all;
}

std::size_t FakeTextInput::held_queries() const {
  std::lock_guard lock(mutex_);
  return held_queries_;
}

}  // namespace tavro::platform
