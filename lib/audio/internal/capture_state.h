// The capture thread's side of a capture, and the supervising loop that is its body. Only capture_start
// (capture.cpp) builds a CaptureState and runs capture_loop.
#pragma once

#include <optional>
#include <string>

#include "audio/capture.h"

namespace tavro::audio::internal {

// CaptureState: everything the thread owns, kept for its whole life.
struct CaptureState {
  CaptureConfig config;
  CaptureSystem system;
  base::Sender<Block> frames;  // each opened stream holds a clone
  base::Sender<CaptureStatus> status;
  base::Receiver<CaptureControl> control;
  base::Sender<CaptureControl> control_tx;  // cloned into every source, so the control channel stays open
  DroppedCounter dropped;

  std::optional<std::string> last_text;  // the last Text sent by report_text; forgotten after each open
  int backoff_step = 3;                  // 0..3 into 250 ms, 500 ms, 1 s; 3: the whole check interval
  bool reported_capturing = true;        // the `capturing` last sent in AppCapture
  bool app_closed = false;               // the application closed: finding it again needs a session
};

// source_open: opens the configured source (device choice, format checks, the stream). The errors are those
// listed at AudioErrorKind; an AppSound's loopback errors come back unchanged.
[[nodiscard]] AudioResult<OpenedSource> source_open(CaptureState& state);

// links: what a source opened for this capture feeds.
SourceLinks links(CaptureState& state);

// capture_loop: opens, runs, reopens ... until Stop; then drops the source. Sends no final status.
void capture_loop(CaptureState& state);

enum class WaitAnswer { Reopen, Stop };

// capture_wait: the back-off wait before a reopen; Stop when Stop arrives (or the channel closes) meanwhile.
WaitAnswer capture_wait(CaptureState& state);

// report_text: sends Text unless it equals the last one sent this way, and remembers it.
void report_text(CaptureState& state, const std::string& text);

}  // namespace tavro::audio::internal
