// A talk's listeners and their raised hands: the captions a listener's page polls about once a second (which
// also registers the listener), the hand a listener raises or lowers, and the presenter taking a hand or
// putting it down from the caption window (the page command talk_hand).
//
//   TalkAnswer answer = talk_captions(talk, id, lang, rev, audio, clock.now());   // on a connection's thread
//   if (answer.kind == TalkAnswer::Full) { /* {"full":true,"max":10} */ }
//   bool changed = hand_take(nearby_slot(app.state()), 3, /*take=*/true);             // on the command's thread
//
// Listener ids, codes and numbers come raw from phones: a malformed id, a code not exactly one of the offer's
// and an unknown listener are Rejected and change nothing. Ids are the page's own choice, so one device may take
// every listener place by inventing ids; the places free themselves 6 s after their last poll. The listener
// table's lock and the talk room's are never held together.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/talk/talk_room.h"

namespace tavro::app::sharing {

// The longest listener id; an id is 1 to this many ASCII letters and digits.
inline constexpr std::size_t kListenerIdLimit = 32;

// TalkAnswer: a JSON object (compact, members in byte order of their names), the talk being full, or a request
// refused ("400 Bad Request").
struct TalkAnswer {
  enum Kind { Object, Full, Rejected };
  Kind kind = Rejected;
  nlohmann::json body;
};

// talk_captions: registers listener `id` on `lang` (a new one only below the talk's listener limit: else Full),
// listening when `audio` and the language is voiced, after pruning the silent; then {"rev"} alone when `rev` is
// the room's revision, else "rev", "lines" (listener_caption_json with "age" and, for a clip stored in `lang`,
// "audio": milliseconds since) and "draft" (the partial for the original, the draft for the main language, else
// null); "hand" while the listener's hand is raised or taken.
TalkAnswer talk_captions(Talk& talk, std::string_view id, std::string_view lang, std::optional<std::uint64_t> rev,
                         bool audio, base::SteadyTime now);

// hand_answer: listener `id` (after pruning the silent) raises its hand (`up`: a hand that was down gets the
// next number) or puts it down; {"hand": "raised", "taken" or "down"}. Rejected for a listener not in the table.
TalkAnswer hand_answer(Talk& talk, std::string_view id, bool up, base::SteadyTime now);

// hand_take: the running talk's hand numbered `n` that is raised or taken becomes taken (`take`) or down; true
// when one changed. False for no talk or no such hand. Takes the slot's lock, then the listener table's.
bool hand_take(NearbySlot& slot, std::uint32_t n, bool take);

}  // namespace tavro::app::sharing
