// The hand-over slot of a session configuration: what a session that ends leaves for the next one (the
// translation worker owns its meaning). Start-up takes the content out, leaving the slot empty, and gives it
// to the translation worker.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tavro::engine {

class HandoverContent {
 public:
  virtual ~HandoverContent() = default;
};

struct HandoverSlot {
  std::mutex mutex;
  std::unique_ptr<HandoverContent> content;  // guarded by mutex
};

// handover_take: the slot's content, leaving it empty; null for an empty slot or no slot.
inline std::unique_ptr<HandoverContent> handover_take(HandoverSlot* slot) {
  if (slot == nullptr) return nullptr;
  std::lock_guard lock(slot->mutex);
  return std::exchange(slot->content, nullptr);
}

}  // namespace tavro::engine
