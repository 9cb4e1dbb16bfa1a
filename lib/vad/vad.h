// Voice activity: the library that tells speech from silence in the live 16 kHz stream.
//
// - "vad/voice_detector.h": the voice detector (loudness normaliser, Silero model, start/end hysteresis,
//   utterance collector, pause queries, cutting the utterance being assembled).
// - "vad/turn.h": the end-of-turn worker "endpoint" that closes an utterance early or stretches the pause.
// - "vad/segmenter.h": coarse speech started / speech ended events from per-frame voiced flags.
// - "vad/overlap.h": signs of a second simultaneous voice, and the split into a periodic and a residual track.
// - "vad/silero.h", "vad/normalize.h", "vad/collector.h", "vad/probabilities.h", "vad/units.h": the parts.
//
//   namespace vad = tavro::vad;
//   auto detector = vad::voice_detector_new({.threshold = 0.5f, .min_silence_ms = 300, .speech_pad_ms = 100},
//                                           1000, 12000);
//   if (!detector) return std::unexpected(detector.error());
//   (void)vad::turn_model_start(*detector, turn_model_path);       // optional; the fixed pause works without
//   auto segmenter = vad::speech_segmenter_new({.start_ms = 1500, .window_ms = 4000, .end_ms = 60000}, 0);
//   while (auto frame = capture.next()) {                          // 512 samples
//     auto step = vad::voice_detector_push(*detector, *frame);
//     if (!step) return std::unexpected(step.error());
//     if (step->utterance) recognize(std::move(*step->utterance));
//     vad::speech_segmenter_push(segmenter, detector->in_speech());
//   }
#pragma once

#include "vad/collector.h"
#include "vad/normalize.h"
#include "vad/overlap.h"
#include "vad/probabilities.h"
#include "vad/segmenter.h"
#include "vad/silero.h"
#include "vad/turn.h"
#include "vad/units.h"
#include "vad/voice_detector.h"
