#include "engine/services/speakers.h"

namespace tavro::engine {

std::optional<std::uint32_t> speaker_label_lookup(SpeakerSlot& slot, std::uint64_t line_id) {
  std::lock_guard lock(slot.mutex);
  if (!slot.current || slot.line_id != line_id) return std::nullopt;
  return slot.current;
}

}  // namespace tavro::engine
