// FakeTextInput: a keyboard for tests. The test sets the modifiers held (for the next n asks, or until set
// again); every batch sent is recorded whole,
// in order. block_after(n) makes the display take only the next n events and refuse the rest (the refused
// batch is recorded with the events taken), unsupported() makes every call fail as a desktop without
// synthetic input. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/text_input.h"

namespace tavro::platform {

class FakeTextInput final : public TextInput {
 public:
  Result<std::uint8_t> modifiers_held() override;
  Result<void> send_keys(std::span<const KeyEvent> events) override;

  // Test controls.
  // set_held: the next `asks` of modifiers_held answer `held`, the later ones nothing held.
  void set_held(std::uint8_t held, std::size_t asks = SIZE_MAX);
  void block_after(std::optional<std::size_t> events);
  void unsupported(bool on);

  // What happened.
  std::vector<std::vector<KeyEvent>> batches() const;
  // sent: every event taken, the batches one after another.
  std::vector<KeyEvent> sent() const;
  std::size_t held_queries() const;

 private:
  mutable std::mutex mutex_;
  std::uint8_t held_ = 0;
  std::size_t held_asks_ = 0;
  std::optional<std::size_t> taken_before_block_;
  bool unsupported_ = false;
  std::vector<std::vector<KeyEvent>> batches_;
  std::size_t held_queries_ = 0;
};

}  // namespace tavro::platform
