// The pending language pack of a running session: the application stores a pair the session is to switch to
// (controls_store_pack), the session loop takes it out on its own schedule. One lock, held for one copy.
#pragma once

#include <mutex>
#include <optional>

#include "engine/records/language_pair.h"

namespace tavro::engine {

class PackSlot {
 public:
  PackSlot() = default;
  PackSlot(const PackSlot&) = delete;
  PackSlot& operator=(const PackSlot&) = delete;

  // store: replaces the pack held (if any) with `pack`.
  void store(LanguagePair pack);

  // take: the pack held, leaving the slot empty; none when it is empty.
  std::optional<LanguagePair> take();

  // peek: a copy of the pack held; the slot stays as it is.
  std::optional<LanguagePair> peek() const;

 private:
  mutable std::mutex mutex_;
  std::optional<LanguagePair> pack_;
};

}  // namespace tavro::engine
