// The one-microphone share: one microphone lent between two people. The shared-microphone work (the
// other side's lines, face to face) owns it; a session configuration carries a handle to it with a mode
// byte, and the engine's start-up only passes the handle on. The application makes it once, so it also holds
// what outlives sessions: the one-Whisper slot.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/shared_whisper/whisper_slot.h"

namespace tavro::engine {

// MicShareMode: the byte a configuration carries beside the share.
enum class MicShareMode : std::uint8_t {
  FaceToFace = 0,
  Lend = 1,
  None = 2,
};

// MicShare: the share's record, shared by reference count with the application.
struct MicShare {
  std::mutex mutex;
  bool share_on = false;  // guarded by mutex
  WhisperSlot whisper;    // guarded by its own lock
};

}  // namespace tavro::engine
