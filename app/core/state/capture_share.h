// CaptureShare: the audio capture that a run of the engine keeps open for the next run, so that a session
// restarted in the background (a setting changed while listening) goes on hearing the same open input
// instead of closing and reopening the device.
//
// The engine slot keeps the share of the latest run; each run hands the share to its session's capture,
// which opens the input through it ("engine_host/listening/shared_capture.h"). A copy of a share is a clone: the two
// counters and the capture slot are shared, the kind is copied.
//
//   CaptureShare share = capture_share_new(capture_kind_of(config));
//   capture_share_clear(share);   // the kept input is dropped (the capture stops once no session reads it)
//
// Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/records/guarded.h"
#include "engine/services/audio_input.h"
#include "engine/session_config.h"

namespace tavro::app::core {

// KeptCapture: an open capture input with what it was opened for.
struct KeptCapture {
  engine::AudioSource source;
  bool dub_capture = false;
  std::mutex mutex;                           // one reader at a time
  std::unique_ptr<engine::AudioInput> input;  // guarded by mutex
  bool ended = false;                         // guarded by mutex: a read gave the end mark
  // guarded by mutex: the input's last Started or Stopped status, told again to a session that takes the
  // input over (the one before it read the original).
  std::optional<engine::InputStatus> last_state;
};

struct CaptureShare {
  std::uint8_t kind = 0;                               // the capture kind of the configuration the share was made for
  std::shared_ptr<std::atomic<std::uint64_t>> opens;   // inputs opened through the share
  std::shared_ptr<std::atomic<std::uint64_t>> reuses;  // times a kept input was handed to a session again
  std::shared_ptr<Guarded<std::shared_ptr<KeptCapture>>> capture;  // the kept input, or null
};

// capture_kind_of: the capture kind of a configuration: its audio source's kind as a byte.
std::uint8_t capture_kind_of(const engine::SessionConfig& config);

// capture_share_new: a share of `kind` with both counters at 0 and nothing kept.
CaptureShare capture_share_new(std::uint8_t kind);

// capture_share_clear: takes the kept input out of the share, leaving it empty, and drops it after the lock
// is let go; a session still reading it keeps it until the session lets go.
void capture_share_clear(const CaptureShare& share);

}  // namespace tavro::app::core
