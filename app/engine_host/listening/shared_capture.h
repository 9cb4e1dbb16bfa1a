// The capture a session opens through its run's capture share: an AudioCapture over the application's own
// (the service that really opens devices) that keeps what it opens in the share, so that the next run,
// when the engine slot hands it the same share during a background restart, goes on with the open input.
//
//   auto capture = capture_share_audio(run.capture, services.audio);   // a session's EngineServices::audio
//   auto input = capture->audio_capture_open(config.audio_source, config.dub_capture);
//
// Only live capture (the microphone, the PC's sound, one application's sound) is kept; recordings and the
// phones open through the service every time. A kept input is handed on only for the very source it was
// opened for, while it has not ended; otherwise a new one is opened and kept in its place. A session that
// takes a kept input over first hears the input's last Started (or Stopped) status again, so that it
// reports listening as the one before it did. The share's counters count the opens and the hand-overs.
#pragma once

#include <memory>

#include "core/state/capture_share.h"
#include "engine/services/audio_input.h"

namespace tavro::app::engine_host {

// capture_share_audio: the capture of a run over `share`, opening through `service` (which must not be null).
// A share that is no run's (a default CaptureShare, as the sessions of my own speech and speak to type start
// with: they keep nothing for a next run) gives `service` itself.
std::shared_ptr<engine::AudioCapture> capture_share_audio(app::core::CaptureShare share,
                                                          std::shared_ptr<engine::AudioCapture> service);

}  // namespace tavro::app::engine_host
