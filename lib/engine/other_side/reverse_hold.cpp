#include "engine/other_side/reverse_hold.h"

#include <utility>
#include <variant>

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

std::shared_ptr<ReverseHold> session_reverse_start(const SessionConfig& config, const RecognitionLinks& links,
                                                   const runtime::Accelerator& recognition, ReverseThreadEnv env) {
  std::optional<CheckOption> option = check_option_of(config);
  std::optional<OtherSidePack> pack = other_side_pack_of(config, option);
  if (!pack) return nullptr;
  if (!env.place.stop) env.place.stop = links.stop;
  ReverseStart start =
      start_reverse_thread(std::move(option), std::move(pack), true, check_model_accelerator(config, recognition), true,
                           links.events, nullptr, std::nullopt, std::move(env));
  if (std::holds_alternative<ReverseStart::Off>(start.value)) return nullptr;
  return std::make_shared<ReverseHold>(std::move(start), links.stop.get());
}

}  // namespace tavro::engine
