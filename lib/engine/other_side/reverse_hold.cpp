#include "engine/other_side/reverse_hold.h"

#include <utility>
#include <variant>

#include "asr/recognizer.h"
#include "engine/models/placement.h"
#include "engine/other_side/other_side_pack.h"

namespace tavro::engine {

ReverseHold::ReverseHold(ReverseStart start, const base::StopFlag* stop) : start_(std::move(start)), stop_(stop) {}

ReverseHold::~ReverseHold() { hand_over(); }

ReverseCheck* ReverseHold::poll() {
  if (auto* ready = std::get_if<ReverseStart::Ready>(&start_.value)) {
    state_ = std::move(ready->state);
    start_ = {ReverseStart::Off{}};
    if (state_) state_->stop = stop_;
  } else if (auto* loading = std::get_if<ReverseStart::Loading>(&start_.value)) {
    auto got = loading->receiver.try_recv();
    if (got || got.error() == base::RecvError::Closed) {
      if (got) state_ = std::move(*got);
      start_ = {ReverseStart::Off{}};
      if (state_) state_->stop = stop_;
    }
  }
  return state_.get();
}

void ReverseHold::replace(ReverseStart start) {
  state_.reset();
  start_ = std::move(start);
}

void ReverseHold::hand_over() { replace({ReverseStart::Off{}}); }

bool ReverseHold::waiting() const { return !std::holds_alternative<ReverseStart::Off>(start_.value); }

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

std::shared_ptr<ReverseHold> session_reverse_start(const SessionConfig& config, const RecognitionLinks& links,
                                                   const runtime::Accelerator& recognition, ReverseThreadEnv env,
                                                   WhisperClaim claim) {
  std::optional<CheckOption> option = check_option_of(config);
  std::optional<OtherSidePack> pack = other_side_pack_of(config, option);
  if (!pack) return nullptr;  // the claim clears itself
  if (!env.place.stop) env.place.stop = links.stop;
  std::shared_ptr<WhisperSlot> shared;
  if (config.mic_share) shared = std::shared_ptr<WhisperSlot>(config.mic_share, &config.mic_share->whisper);
  std::optional<LoadingMark> mark;
  if (claim.id() != 0) mark = LoadingMark{.slot = claim.slot(), .id = claim.release()};
  // A model on a GPU outlives the session only where the user keeps models warm.
  const bool keep_on_gpu = config.warm_share != nullptr;
  ReverseStart start =
      start_reverse_thread(std::move(option), std::move(pack), true, check_model_accelerator(config, recognition),
                           keep_on_gpu, links.events, std::move(shared), std::move(mark), std::move(env));
  if (std::holds_alternative<ReverseStart::Off>(start.value)) return nullptr;
  return std::make_shared<ReverseHold>(std::move(start), links.stop.get());
}

}  // namespace tavro::engine
