/*
 * Judges whether a speaker has finished a turn, using a model that runs on its own thread so that
 * the voice detector need not wait for it. At the end of speech, turn_check sends the utterance's
 * tail through a channel; the worker turns it into a probability and sends it back, and a later
 * turn_check collects the reply. Request ids and the utterance's start position tie a reply to the
 * speech it was asked about. Only the worker uses the model once it is running, while the slot's
 * flags belong to the caller of turn_check.
 */
#include "vad/turn.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "embedded/turn_features_graph.h"
#include "runtime/session_builder.h"
#include "runtime/tensor.h"

namespace tavro::vad {
namespace {

// The last min(n, 8 s) samples of an utterance.
std::span<const float> last_turn_samples(std::span<const float> samples) {
  return samples.last(std::min(samples.size(), kTurnSamples));
}

}  // namespace

std::span<const std::uint8_t> turn_features_graph_bytes() { return embedded::turn_features_graph(); }

TurnSlot::TurnSlot(base::Sender<TurnRequest> requests_, base::Receiver<TurnReply> replies_, base::Thread thread_)
    : replies(std::move(replies_)), requests(std::move(requests_)), thread(std::move(thread_)) {}

TurnSlot::~TurnSlot() { turn_model_stop(*this); }

Result<TurnModel> turn_model_load(const std::filesystem::path& path) {
  std::error_code error;
  // With the error_code overload, a path whose status cannot be read also counts as absent instead
  // of throwing.
  if (!std::filesystem::exists(path, error)) {
    return fail(ErrorKind::NotFound, "the model file does not exist: " + path.string());
  }
  auto features_builder = TAVRO_TRY(runtime::cpu_session_builder());
  auto preprocessor = TAVRO_TRY(features_builder.build_from_memory(turn_features_graph_bytes()));
  auto model_builder = TAVRO_TRY(runtime::cpu_session_builder());
  auto model = TAVRO_TRY(model_builder.build_from_file(path));
  return TurnModel{std::move(preprocessor), std::move(model)};
}

Result<void> turn_model_start(VoiceDetector& detector, const std::filesystem::path& path) {
  auto loaded = TAVRO_TRY(turn_model_load(path));
  // The thread's closure shares ownership of the model, which therefore outlives this function.
  auto model = std::make_shared<TurnModel>(std::move(loaded));

  auto [request_tx, request_rx] = base::bounded_channel<TurnRequest>(1);
  auto [reply_tx, reply_rx] = base::bounded_channel<TurnReply>(1);
  auto thread = base::spawn_thread({.name = "endpoint"},
                                   [model, requests = std::move(request_rx), replies = std::move(reply_tx)]() mutable {
                                     turn_worker_run(*model, requests, replies);
                                   });
  if (!thread) return std::unexpected(thread.error());
  // The slot is installed last, so a failed load or thread start leaves any earlier slot working.
  turn_slot_install(detector,
                    std::make_unique<TurnSlot>(std::move(request_tx), std::move(reply_rx), std::move(*thread)));
  return {};
}

// Both channel ends must go before the join. The worker may be waiting in recv() or in send(), and
// losing the other end is what makes either loop exit; joining first could wait forever. A model
// run already in progress still completes before the join returns.
void turn_model_stop(TurnSlot& slot) {
  slot.requests.reset();
  slot.replies.reset();
  slot.thread.join();
}

void turn_slot_install(VoiceDetector& detector, std::unique_ptr<TurnSlot> slot) {
  if (detector.turn_) turn_model_stop(*detector.turn_);
  detector.turn_ = std::move(slot);
}

// Forgets the outstanding question without cancelling it: the worker may still answer, and
// turn_check then discards that reply.
void turn_slot_idle(TurnSlot& slot) {
  slot.pending = false;
  slot.awaiting = false;
}

// Works in three steps: decide whether the pending question still matters, drain the replies, then
// ask a new question if speech has just ended. Draining comes before asking, so a reply is matched
// against the old pending_id.
TurnVerdict turn_check(TurnSlot& slot, VadEvent event, float p, float threshold, const Utterance* current) {
  bool applies = false;
  if (event == VadEvent::Start || p >= threshold) {
    turn_slot_idle(slot);
  } else if (!slot.pending) {
    // nothing is pending
  } else if (current == nullptr || current->start != slot.pending_start) {
    turn_slot_idle(slot);
  } else {
    applies = true;
  }

  TurnVerdict verdict = TurnVerdict::NoVerdict;
  for (;;) {
    auto reply = slot.replies.try_recv();
    if (!reply) break;
    // Stale replies are taken out of the channel too, as they would otherwise block the worker.
    // For example, if speech resumes after request 1 and its next end sends request 2, a late
    // reply 1 fails the id test.
    if (reply->id != slot.pending_id || !applies || !slot.awaiting) continue;
    slot.pending = false;
    applies = false;
    if (!reply->result) {
      // After one failed run the request side is closed: the worker's loop ends, and the
      // is_closed() test below stops further questions.
      slot.requests.reset();
      continue;
    }
    // The margin demands clear silence. With threshold 0.5, p = 0.30 yields a verdict, while p =
    // 0.40 uses up the reply and yields NoVerdict.
    if (p < threshold - 0.15f) {
      verdict = *reply->result > kFinishedAbove ? TurnVerdict::Finished : TurnVerdict::NotFinished;
    }
  }

  if (event != VadEvent::End) return verdict;
  slot.awaiting = true;
  if (current == nullptr || slot.requests.is_closed()) return verdict;

  const std::uint64_t id = ++slot.next_id;
  const std::span<const float> tail = last_turn_samples(current->samples);
  // The samples are copied because the worker reads them on another thread. try_send does not
  // wait; if it fails, no question is recorded and only the id is spent.
  if (slot.requests.try_send(TurnRequest{std::vector<float>(tail.begin(), tail.end()), id})) {
    slot.pending = true;
    slot.pending_id = id;
    slot.pending_start = current->start;
  }
  return verdict;
}

// Right-aligns the audio so that its newest sample is the last in the buffer: at 16 kHz, 3 s of
// speech follows 80,000 zeros. Mean and deviation are then taken over the whole buffer, padding
// included.
void turn_waveform(std::span<const float> samples, std::vector<float>& buffer) {
  buffer.assign(kTurnSamples, 0.0f);
  const std::span<const float> tail = last_turn_samples(samples);
  std::copy(tail.begin(), tail.end(), buffer.end() - static_cast<std::ptrdiff_t>(tail.size()));

  double sum = 0.0;
  for (float x : buffer) sum += x;
  const double mean = sum / static_cast<double>(kTurnSamples);
  double squares = 0.0;
  for (float x : buffer) squares += (x - mean) * (x - mean);
  // The small term keeps the divisor above zero for constant input, so an all-zero buffer stays
  // all zero.
  const double deviation = std::sqrt(squares / static_cast<double>(kTurnSamples) + 1e-7);
  for (float& x : buffer) x = static_cast<float>((x - mean) / deviation);
}

// Reuses model.buffer between calls, so one model cannot serve two calls at once.
Result<float> turn_probability(TurnModel& model, std::span<const float> samples) {
  std::vector<float>& buffer = model.buffer;
  turn_waveform(samples, buffer);

  static constexpr std::int64_t kWaveShape[] = {1, static_cast<std::int64_t>(kTurnSamples)};
  static constexpr std::int64_t kLensShape[] = {1};
  // The length is the full buffer even for short speech, since the padding is part of the input.
  // The tensor views this local, which must stay alive until the run is over.
  std::int64_t length = static_cast<std::int64_t>(kTurnSamples);
  auto waveforms = runtime::Tensor::view(std::span<float>(buffer), kWaveShape);
  if (!waveforms) return std::unexpected(waveforms.error());
  auto lengths = TAVRO_TRY(runtime::Tensor::view(std::span<std::int64_t>(&length, 1), kLensShape));
  const runtime::Input feature_inputs[] = {{"waveforms", &*waveforms}, {"waveforms_lens", &lengths}};
  auto features = model.preprocessor.run(feature_inputs);
  if (!features) return std::unexpected(features.error());

  const auto& names = model.preprocessor.output_names();
  // The output is looked up by name, so its position among the preprocessor's outputs does not
  // matter.
  const auto found = std::find(names.begin(), names.end(), "features");
  const auto index = static_cast<std::size_t>(found - names.begin());
  if (found == names.end() || index >= features->size()) return fail(ErrorKind::Internal, "missing turn features");

  const runtime::Input model_inputs[] = {{"input_features", &(*features)[index]}};
  auto outputs = TAVRO_TRY(model.model.run(model_inputs));
  if (outputs.empty()) return fail(ErrorKind::Internal, "invalid endpoint probability");
  auto values = TAVRO_TRY(outputs.front().data<float>());
  // An empty output becomes NaN, so the check below rejects it together with non-finite and
  // out-of-range values.
  const float probability = values.empty() ? std::nanf("") : values.front();
  if (!std::isfinite(probability) || probability < 0.0f || probability > 1.0f) {
    return fail(ErrorKind::Internal, "invalid endpoint probability");
  }
  return probability;
}

// A failed probability is sent back as a reply and does not end the loop; only a closed channel on
// either side does.
void turn_worker_run(TurnModel& model, base::Receiver<TurnRequest>& requests, base::Sender<TurnReply>& replies) {
  while (auto request = requests.recv()) {
    TurnReply reply{turn_probability(model, request->samples), request->id};
    if (!replies.send(std::move(reply))) return;
  }
}

}  // namespace tavro::vad
