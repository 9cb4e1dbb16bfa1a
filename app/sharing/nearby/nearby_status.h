// The share's status: how many screens watch a meeting share, or how many listeners a talk has, which
// languages they chose, which are read aloud and whose hands are up. Computed fresh from the server's tables
// (pruning the entries 6 s old or more), pushed by the listener thread when it changed, and read by the status
// command and by whoever needs to know whether sharing runs.
//
//   NearbyStatus last;
//   status_check(server, last, on_status);   // on the listener thread, at most every kStatusEvery
//   if (std::optional<NearbyState> state = nearby_state(nearby_slot(app.state()))) notice(state->status.viewers);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/records/language_pair.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/nearby_start.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// How long a screen counts after its last captions request.
inline constexpr base::Duration kViewerTimeout = std::chrono::seconds(6);

// nearby_status_record: the status now, on the server's clock. A meeting share counts its screens (its lists
// stay empty); a talk counts its listeners, their languages in the offer's order, the voiced languages someone
// listens to in the voiced order, and the raised or taken hands by number. Removes the entries it no longer
// counts from their tables.
NearbyStatus nearby_status_record(NearbyServer& server);

// NearbyState: a running share as the rest of the application sees it.
struct NearbyState {
  std::string url;
  NearbyStatus status;
  bool talk = false;
  std::uint32_t max = kMaxListeners;  // the talk's listener limit
};

// nearby_state: the running share's address and status; none while sharing is off.
std::optional<NearbyState> nearby_state(const NearbySlot& slot);

using StatusPush = std::function<void(const NearbyStatus&)>;

// status_check: computes the status and, when it differs from `last`, keeps it there and hands it to `push`.
void status_check(NearbyServer& server, NearbyStatus& last, const StatusPush& push);

// nearby_on_status: a share's push: for a talk, the listeners' languages handed to `listeners` with the
// talk's pair (which makes them the session's extra pairs); then the `nearby` event. Called with no lock of
// this library held.
StatusPush nearby_on_status(core::App& app, std::uint64_t session, const ShareMode& mode,
                            std::optional<engine::LanguagePair> pair, ListenersChanged listeners);

}  // namespace tavro::app::sharing
