/*
 * Keeps the other side's check from its start until its state is handed over.
 * session_reverse_start either begins the start at once or, while the microphone is shared, wraps
 * it with copies of its inputs as a deferred one. poll moves the hold along without blocking: a
 * deferred check becomes a start, a start becomes a state, and the source is emptied at each step.
 * whisper_claim_for_check runs beforehand, and the claim it returns travels into the start, which
 * clears it.
 */
#include "engine/other_side/reverse_hold.h"

#include <utility>
#include <variant>

#include "asr/recognizer.h"
#include "engine/mic_share.h"
#include "engine/models/placement.h"
#include "engine/other_side/other_side_pack.h"

namespace tavro::engine {

// `stop` is kept as a raw pointer and passed on to the state, so the flag must outlive both.
ReverseHold::ReverseHold(ReverseStart start, const base::StopFlag* stop) : start_(std::move(start)), stop_(stop) {}

ReverseHold::ReverseHold(DeferredCheck deferred, const base::StopFlag* stop)
    : start_{ReverseStart::Off{}}, deferred_(std::move(deferred)), stop_(stop) {}

ReverseHold::~ReverseHold() { hand_over(); }

// Called only while deferred_ holds a value. The wait is measured between polls, not from the
// moment the recognizer went: found gone at 100 s, it is due at the first poll from 130 s on. If a
// poll at 120 s sees one lent and the poll at 125 s finds it gone, the count restarts and ends at
// 155 s.
bool ReverseHold::deferred_due() {
  MicShare* share = deferred_->share.get();
  if (share == nullptr || !share->share_on.load()) return true;
  if (weak_recognizer_alive(*share)) {
    lent_gone_since_.reset();
    return false;
  }
  const base::SteadyTime now = share->clock->now();
  if (!lent_gone_since_) lent_gone_since_ = now;
  return now - *lent_gone_since_ >= kDeferredCheckWait;
}

ReverseCheck* ReverseHold::poll() {
  if (deferred_ && deferred_due()) {
    // The deferred check is moved out and cleared before its start runs, so it can run only once.
    // The new start is examined further down in this same call, so a Ready one yields its state at
    // once.
    DeferredCheck due = std::move(*deferred_);
    deferred_.reset();
    start_ = due.start();
  }
  if (auto* ready = std::get_if<ReverseStart::Ready>(&start_.value)) {
    state_ = std::move(ready->state);
    start_ = {ReverseStart::Off{}};
    if (state_) state_->stop = stop_;
  } else if (auto* loading = std::get_if<ReverseStart::Loading>(&start_.value)) {
    auto got = loading->receiver.try_recv();
    // A closed channel without a value also ends the wait, otherwise waiting() would stay true for
    // good. An empty but open channel leaves start_ as Loading for the next poll.
    if (got || got.error() == base::RecvError::Closed) {
      if (got) state_ = std::move(*got);
      start_ = {ReverseStart::Off{}};
      if (state_) state_->stop = stop_;
    }
  }
  return state_.get();
}

void ReverseHold::replace(ReverseStart start) {
  // The held state goes first, which lets its model be given back for the new start to take.
  // Assigning start_ then drops an old receiver, and a thread still loading finds its send refused
  // and hands its state over itself.
  state_.reset();
  deferred_.reset();
  start_ = std::move(start);
}

void ReverseHold::hand_over() { replace({ReverseStart::Off{}}); }

// A state that has been delivered but not yet polled still counts as waiting; once poll takes it,
// start_ is Off and this turns false.
bool ReverseHold::waiting() const {
  return deferred_.has_value() || !std::holds_alternative<ReverseStart::Off>(start_.value);
}

WhisperClaim whisper_claim_for_check(const SessionConfig& config) {
  if (!config.mic_share || config.mic_share_mode != MicShareMode::FaceToFace || config.mic_share->share_on.load()) {
    return {};
  }
  const asr::RecognizerKind kind = effective_recognizer_kind(config);
  if (kind != asr::RecognizerKind::Parakeet && kind != asr::RecognizerKind::System) return {};
  const runtime::Accelerator on = config.accelerator.value_or(runtime::Accelerator{runtime::DirectMl{}});
  if (!runtime::is_gpu(on)) return {};
  const std::optional<CheckOption> option = check_option_of(config);
  const auto* whisper = std::get_if<CheckOption::Whisper>(&option->value);
  if (whisper == nullptr) return {};
  const std::optional<OtherSidePack> pack = other_side_pack_of(config, option);
  if (!pack || !asr::is_cjk_language(pack->pack.source)) return {};
  // The claim keeps the share alive through the slot inside it.
  return WhisperClaim(std::shared_ptr<WhisperSlot>(config.mic_share, &config.mic_share->whisper),
                      WhisperSettings{.model_path = whisper->folder,
                                      .flags = whisper->flag,
                                      .language = std::string(pack->pack.source),
                                      .accelerator = on});
}

namespace {

// check_on: the session's own recognizer leaves the other language to the check: Parakeet or the system's.
bool check_on(const SessionConfig& config) {
  const asr::RecognizerKind kind = effective_recognizer_kind(config);
  return kind == asr::RecognizerKind::Parakeet || kind == asr::RecognizerKind::System;
}

// microphone_shared_now: the session's one microphone is shared (its share attached in a sharing mode) and the
// share is on: the user's own speech takes the other language's lines.
bool microphone_shared_now(const SessionConfig& config) {
  return config.mic_share && config.mic_share_mode != MicShareMode::None && config.mic_share->share_on.load();
}

ReverseStart reverse_start_now(const SessionConfig& config, base::Sender<Event> events,
                               const runtime::Accelerator& requested, ReverseThreadEnv env,
                               std::optional<LoadingMark> mark) {
  std::optional<CheckOption> option = check_option_of(config);
  std::optional<OtherSidePack> pack = other_side_pack_of(config, option);
  std::shared_ptr<WhisperSlot> shared;
  // This pointer shares ownership of the whole MicShare while pointing at the slot inside it, so
  // the slot stays valid on the thread.
  if (config.mic_share) shared = std::shared_ptr<WhisperSlot>(config.mic_share, &config.mic_share->whisper);
  // A model on a GPU outlives the session only where the user keeps models warm.
  const bool keep_on_gpu = config.warm_share != nullptr;
  return start_reverse_thread(std::move(option), std::move(pack), check_on(config), requested, keep_on_gpu,
                              std::move(events), std::move(shared), std::move(mark), std::move(env));
}

}  // namespace

std::shared_ptr<ReverseHold> session_reverse_start(const SessionConfig& config, const RecognitionLinks& links,
                                                   const runtime::Accelerator& recognition, ReverseThreadEnv env,
                                                   WhisperClaim claim) {
  if (!check_on(config) || !other_side_pack_of(config, check_option_of(config))) return nullptr;  // claim cleared
  if (!env.place.stop) env.place.stop = links.stop;
  const runtime::Accelerator requested = check_model_accelerator(config, recognition);
  if (microphone_shared_now(config)) {
    DeferredCheck deferred{.share = config.mic_share,
                           .start = [config = session_config_clone(config), events = links.events, requested, env]() {
                             return reverse_start_now(config, events, requested, env, std::nullopt);
                           }};
    return std::make_shared<ReverseHold>(std::move(deferred), links.stop.get());  // the claim clears itself
  }
  std::optional<LoadingMark> mark;
  // release() takes the id out of the claim, so that from here the start clears the mark and not
  // the claim's destructor at the end of this function.
  if (claim.id() != 0) mark = LoadingMark{.slot = claim.slot(), .id = claim.release()};
  ReverseStart start = reverse_start_now(config, links.events, requested, std::move(env), std::move(mark));
  if (std::holds_alternative<ReverseStart::Off>(start.value)) return nullptr;
  return std::make_shared<ReverseHold>(std::move(start), links.stop.get());
}

}  // namespace tavro::engine
