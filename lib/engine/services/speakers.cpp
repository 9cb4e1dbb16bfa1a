#include "engine/services/speakers.h"

namespace tavro::engine {

std::uint8_t speaker_request_kind(const SpeakerRequest& request) {
  return static_cast<std::uint8_t>(request.message.index());
}

}  // namespace tavro::engine
