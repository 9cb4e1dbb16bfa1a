// SharingHooks: what the core asks of the sharing servers (app/sharing), which sit above it. app/sharing fills
// the record (sharing::program_sharing_hooks) and app/main.cpp hands it to the App, as it hands in
// start_listening; an empty hook does nothing (or answers that no server runs).
//
//   options.sharing = sharing::program_sharing_hooks();
//   if (const auto& stop = app.sharing_hooks().sharing_stop) stop(app);
#pragma once

#include <cstdint>
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "core/records/event_followers.h"

namespace tavro::app::core {

class App;

struct SharingHooks {
  // nearby_stop: the exit's first step: stops the nearby share without an event and ends the connections still
  // served.
  std::function<void(App&)> nearby_stop;
  // phones_server_stop: the exit's second step: stops the phones server without an event, and ends the
  // connections still served and the trusted name's work.
  std::function<void(App&)> phones_server_stop;
  // sharing_stop: stops the phones server and the nearby share, telling the pages of each that ran.
  std::function<void(App&)> sharing_stop;
  // set_confirmation_input: opens the confirmation cards' gate to the current input or closes it (`closed`),
  // emptying a running share's cards either way.
  std::function<void(App&, bool closed)> set_confirmation_input;
  // phones_room_apply: one event of the live session for the phones server's room and event queue, before the
  // nearby share's; it may add "device" (the speaking phone's name) to `payload`, which the windows then get.
  std::function<void(App&, nlohmann::json& payload, bool mask)> phones_room_apply;
  // nearby_room_apply: one event of the live session (the masked copy while masking is on) for the share's room.
  std::function<void(App&, const nlohmann::json& payload)> nearby_room_apply;
  // confirmation_retranslating: line `id` is being translated again: no confirmation card may ask about it.
  std::function<void(App&, std::uint64_t id)> confirmation_retranslating;
  // phones_running: whether the phones server runs (the engine start then starts no watcher).
  std::function<bool(App&)> phones_running;
  // nearby_running: whether the nearby share runs (the engine start then starts no watcher).
  std::function<bool(App&)> nearby_running;
  // disconnect_computer: the user ends the connected-mode link: the notice when it was connected, "connection"
  // null, the session's pause back to the user's choice.
  std::function<void(App&)> disconnect_computer;
  // connection_meeting_end: the meeting ends here: the link ends without a notice and the session's pause is
  // left as it is.
  std::function<void(App&)> connection_meeting_end;
  // trusted_renewal_start: the start-up's step that starts the trusted name's hourly renewal.
  std::function<void(App&)> trusted_renewal_start;
};

}  // namespace tavro::app::core
