// What the App does over the records of its state: the kept lines' follower, the end card's clearing and the
// close of its questions. They sit above the state's records, which know nothing of the App.
//
//   events.push_back(kept_lines_follower(app, run));   // the meeting's followers
#pragma once

#include <cstdint>

#include "core/records/event_followers.h"

namespace tavro::app::core {

class App;

// kept_lines_follower: the follower that keeps the lines of the host run `run` in AppState::kept_lines: every
// payload gets its run, and the masked copy, when masking gave one, is what the store keeps (the App's
// records keep what others may see; the pages get the payload and hide the details themselves).
EventFollower kept_lines_follower(App& app, std::uint64_t run);

// ended_card_clear: empties the end-of-meeting card (the ended window is gone).
void ended_card_clear(App& app);

// ended_ask_close: when the card's "started" is an unsigned number equal to `started`, sets its "ask" to false
// and tells an open "ended" window ("ended-ask" {"open": false}). Another session's number changes nothing.
void ended_ask_close(App& app, std::uint64_t started);

}  // namespace tavro::app::core
