// The session loop's hold on the other side's check state: the start that model loading began, the state
// once "tavro-reverse" delivers it, and its hand-over when the session ends or a new start replaces it. A
// state still on its way when the hold goes is handed over by its thread (reverse_start.h). While the one
// microphone is shared with the user's own speech, which takes the other language's lines itself, the start
// waits in the hold until the share has gone without a lent recognizer for kDeferredCheckWait.
//
//   auto hold = session_reverse_start(config, links, recognition_on, {});   // none: no other side's check
//   if (ReverseCheck* state = hold->poll()) use(*state);                    // each turn
//   hold->hand_over();                                                       // the session ends
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/stop_flag.h"
#include "engine/other_side/reverse_start.h"
#include "engine/services/session_loop.h"
#include "engine/session_config.h"

namespace tavro::engine {

// kDeferredCheckWait: how long a shared microphone goes without a lent recognizer before a deferred check starts.
inline constexpr std::chrono::seconds kDeferredCheckWait{30};

// DeferredCheck: a check that waits for the microphone's share: the share (none: starts at the first poll)
// and the start to make then.
struct DeferredCheck {
  std::shared_ptr<MicShare> share;
  std::function<ReverseStart()> start;
};

class ReverseHold {
 public:
  // ReverseHold: waits on `start`; a state it takes gets `stop` (may be null) as its stop.
  ReverseHold(ReverseStart start, const base::StopFlag* stop);
  // ReverseHold: holds the deferred check until it is due (see poll), then waits on its start.
  ReverseHold(DeferredCheck deferred, const base::StopFlag* stop);
  // ~ReverseHold: hands over what it holds.
  ~ReverseHold();
  ReverseHold(const ReverseHold&) = delete;
  ReverseHold& operator=(const ReverseHold&) = delete;

  // poll: a deferred check starts once it is due: at once without its share or with the share off; with the
  // share on, once the share has had no lent recognizer for kDeferredCheckWait on the share's clock, counted
  // from the first poll that found it gone and again whenever one is lent. Then takes the state once it has
  // arrived (a null one ends the wait); the state held, or null.
  ReverseCheck* poll();
  // replace: hands over the state held and waits on `start` instead.
  void replace(ReverseStart start);
  // hand_over: hands the state over (reverse_hand_over through its drop) and waits for nothing more.
  void hand_over();
  // waiting: whether a start is still on its way or deferred.
  bool waiting() const;

 private:
  bool deferred_due();

  ReverseStart start_;
  std::optional<DeferredCheck> deferred_;
  std::optional<base::SteadyTime> lent_gone_since_;
  std::unique_ptr<ReverseCheck> state_;
  const base::StopFlag* stop_ = nullptr;
};

// whisper_claim_for_check: announces in the MicShare's Whisper slot the Whisper that the other side's check
// will load, so that the face-to-face session beside it counts on that model while this one still loads its
// own recognizer: for a face-to-face session whose share is off, that takes the other side's lines and
// translates, whose own recognizer is Parakeet or the system's, whose models go to a GPU (its accelerator;
// none: DirectML), with a Whisper check model and an other side that speaks Chinese, Japanese, Korean or
// Cantonese. Empty otherwise.
WhisperClaim whisper_claim_for_check(const SessionConfig& config);

// session_reverse_start: for a session with an other side's pack (other_side_pack_of) whose own recognizer
// leaves the other language to the check (Parakeet or the system's; a Whisper recognizer hears both), starts
// the check on "tavro-reverse" on check_model_accelerator of `recognition`, with the session's events and stop
// and, from its configuration: the turns (a session by turns), the MicShare's Whisper slot to share, a model
// on a GPU kept after the session only with a warm-up share, and `claim` (whisper_claim_for_check's), which
// the start clears when it ends. A session whose one microphone is shared (its share attached in a mode other
// than None) while the share is on starts nothing yet: the hold keeps the start deferred (DeferredCheck) and
// the claim is cleared. None when the start is Off (the claim cleared).
std::shared_ptr<ReverseHold> session_reverse_start(const SessionConfig& config, const RecognitionLinks& links,
                                                   const runtime::Accelerator& recognition, ReverseThreadEnv env,
                                                   WhisperClaim claim = {});

}  // namespace tavro::engine
