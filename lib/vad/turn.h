// The end-of-turn worker "endpoint": when a speaker goes quiet, the last 8 s of the utterance go through the
// program's log-mel feature graph (embedded) to the turn model (Smart Turn, a file from the model catalogue),
// which says how likely it is that the speaker has finished. Above 0.5 (Finished) the detector closes the
// utterance at once; otherwise (NotFinished) it stretches the allowed pause to 1.8 s.
//
// The model runs on its own thread so that the listening thread never waits: the detector offers a request
// without waiting (dropped when the worker is busy) and takes replies without waiting; request ids and the
// utterance's start make late answers harmless.
//
//   if (auto started = tavro::vad::turn_model_start(detector, model_folder / "smart-turn-v3.1-cpu.onnx");
//       !started) {
//     log_line("engine", started.error().message);   // the detector keeps its fixed pause
//   }
//   // voice_detector_push now consults the worker frame by frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "base/channel.h"
#include "base/error.h"
#include "base/thread.h"
#include "runtime/session.h"
#include "vad/collector.h"
#include "vad/voice_detector.h"

namespace tavro::vad {

inline constexpr std::size_t kTurnSamples = 128000;  // 8 s
inline constexpr float kFinishedAbove = 0.5f;

// TurnModel: the feature graph and the turn model, owned by the worker.
struct TurnModel {
  runtime::Session preprocessor;
  runtime::Session model;
  std::vector<float> buffer = std::vector<float>(kTurnSamples);  // reused by every inference
};

// TurnRequest: detector to worker: the last 8 s (at most) of the utterance.
struct TurnRequest {
  std::vector<float> samples;
  std::uint64_t id = 0;
};

// TurnReply: worker to detector: the probability that the turn is finished, or the inference's error.
struct TurnReply {
  Result<float> result;
  std::uint64_t id = 0;
};

enum class TurnVerdict : std::uint8_t { NotFinished = 0, Finished = 1, NoVerdict = 2 };

// TurnSlot: the part of a detector that holds an attached worker. Both channels hold one message. Dropping the
// slot stops the worker (turn_model_stop).
struct TurnSlot {
  TurnSlot(base::Sender<TurnRequest> requests, base::Receiver<TurnReply> replies, base::Thread thread);
  TurnSlot(const TurnSlot&) = delete;
  TurnSlot& operator=(const TurnSlot&) = delete;
  ~TurnSlot();

  bool pending = false;  // a request was accepted and its reply is awaited
  std::uint64_t pending_id = 0;
  std::uint64_t pending_start = 0;  // start of the utterance the pending request was made from
  base::Receiver<TurnReply> replies;
  base::Sender<TurnRequest> requests;  // closed for good after an error reply
  base::Thread thread;
  std::uint64_t next_id = 0;  // the first request gets id 1
  bool awaiting = false;      // an end of speech was seen and a verdict may still be used
};

// turn_model_load: the feature graph from the embedded bytes, then the turn model from `path`, each with
// cpu_session_builder. Fails with NotFound "the model file does not exist: {path}" before any session is built,
// and with ONNX Runtime's error.
[[nodiscard]] Result<TurnModel> turn_model_load(const std::filesystem::path& path);

// turn_model_start: loads the model, starts the worker thread "endpoint" and attaches it to the detector,
// replacing (stopping and joining) a worker attached before. On failure (the model cannot be loaded, the thread
// cannot start) returns the error and a worker attached before stays as it was.
[[nodiscard]] Result<void> turn_model_start(VoiceDetector& detector, const std::filesystem::path& path);

// turn_model_stop: closes both channels and joins the worker (which finishes the inference under way first).
void turn_model_stop(TurnSlot& slot);

// turn_slot_install: attaches `slot` to the detector, stopping a slot attached before (turn_model_start ends here;
// tests attach a slot whose channel ends they hold themselves).
void turn_slot_install(VoiceDetector& detector, std::unique_ptr<TurnSlot> slot);

// turn_slot_idle: back to idle: pending and awaiting false; the worker is left alone.
void turn_slot_idle(TurnSlot& slot);

// turn_check: the verdict for this frame (the detector calls it once per push while a worker is attached and turn
// checks are on). `current` is the utterance being assembled, null when it holds no samples. A waiting reply
// gives Finished (probability above 0.5) or NotFinished only when it answers the pending request, the speaker has
// not started again, the utterance is the one asked about and p < threshold − 0.15; an error reply closes the
// request channel for good. On an End event a request with the last 8 s of `current` is offered without waiting.
TurnVerdict turn_check(TurnSlot& slot, VadEvent event, float p, float threshold, const Utterance* current);

// turn_waveform: the model's input for an utterance: its last 8 s in a buffer of 128,000 samples, zeros in front
// of shorter audio (the zeros take part in the statistics), normalised to zero mean and unit variance in 64-bit
// arithmetic (x − mean) / sqrt(variance + 1e-7).
void turn_waveform(std::span<const float> samples, std::vector<float>& buffer);

// turn_probability: one inference on the worker: the last 8 s of `samples`, zero-padded in front, normalised to
// zero mean and unit variance, through the feature graph and the model. Fails with "missing turn features",
// "invalid endpoint probability" (not finite or outside [0, 1]) or ONNX Runtime's error.
[[nodiscard]] Result<float> turn_probability(TurnModel& model, std::span<const float> samples);

// turn_worker_run: the worker loop: waits for a request, answers it, until either channel closes.
void turn_worker_run(TurnModel& model, base::Receiver<TurnRequest>& requests, base::Sender<TurnReply>& replies);

// turn_features_graph_bytes: the embedded log-mel feature graph (tools/graphs/logmel.py).
std::span<const std::uint8_t> turn_features_graph_bytes();

}  // namespace tavro::vad
