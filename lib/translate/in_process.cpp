/*
 * Holds one opener for the whole process behind a mutex: the first non-empty one installed stays
 * and later ones are ignored. Readers get a copy, so they use it without holding the lock.
 */
#include "translate/in_process.h"

#include <mutex>
#include <utility>

namespace tavro::translate {

namespace {

struct OpenerSlot {
  std::mutex mutex;
  std::optional<InProcessOpener> opener;
};

OpenerSlot& opener_slot() {
  // Constructed on first use, so it is ready even for a call made during static initialisation.
  static OpenerSlot slot;
  return slot;
}

}  // namespace

void in_process_opener_install(InProcessOpener opener) {
  if (!opener) return;
  OpenerSlot& slot = opener_slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.opener) slot.opener = std::move(opener);
}

std::optional<InProcessOpener> in_process_opener_get() {
  OpenerSlot& slot = opener_slot();
  std::lock_guard lock(slot.mutex);
  return slot.opener;
}

}  // namespace tavro::translate
