// A session's speaker labelling as its configuration names it; the speakers thread that does it is
// "engine/services/speakers.h".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavro::engine {

// SpeakerSettings: a session's speaker labelling; without it no speakers thread runs.
struct SpeakerSettings {
  std::optional<std::uint32_t> expected_participants;  // none or 0: no count
  std::filesystem::path model;                         // the speaker-embedding model
  bool voices = false;                                 // consent: keep the voices; also handed to the pipeline's worker
  bool names = false;  // consent: name the speakers; also handed to the pipeline's worker

  friend bool operator==(const SpeakerSettings&, const SpeakerSettings&) = default;
};

}  // namespace tavro::engine
