/*
 * Guards one optional pair with a lock, so a stored pair is taken at most once.
 */
#include "engine/pack_slot.h"

#include <utility>

namespace tavro::engine {

void PackSlot::store(LanguagePair pack) {
  std::lock_guard lock(mutex_);
  pack_ = std::move(pack);
}

std::optional<LanguagePair> PackSlot::take() {
  std::lock_guard lock(mutex_);
  // Moving alone would leave the optional engaged; the exchange empties it.
  return std::exchange(pack_, std::nullopt);
}

std::optional<LanguagePair> PackSlot::peek() const {
  std::lock_guard lock(mutex_);
  return pack_;
}

}  // namespace tavro::engine
