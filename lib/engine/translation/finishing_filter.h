// The finishing filter: how a worker sorts its commands once the session has begun to end. It remembers
// when Finish came, whether recognition has ended and whether the finish was extended, and takes the
// commands that the ending makes moot off the caller's hands: partial drafts after Finish, and lines that
// come after recognition ended (they are discarded, so the application does not wait for them).
//
//   FinishingFilter filter;
//   if (finishing_filter(filter, command, events, clock.now()) == Filtered::Handled) continue;
//   handle(command);
//   if (finish_grace_over(filter, clock.now())) wind_down();
//
// On the caller's thread; the filter is the caller's.
#pragma once

#include <chrono>
#include <optional>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"

namespace tavro::engine {

// kFinishGrace, kLongerFinishGrace: how long after Finish a worker waits for the last lines before it winds
// down (the longer one after ExtendFinish), unless recognition has ended.
inline constexpr std::chrono::seconds kFinishGrace{8};
inline constexpr std::chrono::seconds kLongerFinishGrace{20};

// FinishingFilter: the finishing state.
struct FinishingFilter {
  std::optional<base::SteadyTime> finish_at;  // when the first Finish arrived
  bool recognition_ended = false;
  bool extended = false;  // ExtendFinish arrived: the longer grace applies

  friend bool operator==(const FinishingFilter&, const FinishingFilter&) = default;
};

// Filtered: whether the filter dealt with a command (the caller then does nothing more with it).
enum class Filtered { Handled, NotHandled };

// finishing_filter: Finish (its first arrival stores `now`; a later one moves nothing), RecognitionEnded
// and ExtendFinish set their marks and are Handled. A Line after RecognitionEnded is answered with Event
// Discard of its number (a failed send is ignored) and Handled. Partial and LineDraft are Handled (dropped)
// once Finish has arrived. Everything else, and those before their mark, is NotHandled.
Filtered finishing_filter(FinishingFilter& filter, const Command& command, base::Sender<Event>& events,
                          base::SteadyTime now);

// finish_grace_over: whether Finish has arrived and either recognition has ended or the grace has passed: at
// least kFinishGrace whole seconds since Finish (kLongerFinishGrace after ExtendFinish).
bool finish_grace_over(const FinishingFilter& filter, base::SteadyTime now);

}  // namespace tavro::engine
