// NearbySlot and PhonesSlot: the two sharing servers' holders, records of the App's state made once for the run
// (nearby_slot, phones_slot) and never replaced. Each keeps its running server and what outlives one share: the
// look, the server-translation flag, the address the user picked, the confirmation gate, the phones pages' theme
// word. The core reaches them only through its SharingHooks.
//
// Code holds one lock of the App's state at a time, but for the nearby slot's: its server and rooms take their
// own locks inside it (their order is in "sharing/nearby/room_feed.h").
//
//   std::shared_ptr<NearbyRunning> running = nearby_slot(app.state()).running.copy();   // null: off
//   nearby_slot(app.state()).server_translation->store(true);   // a running server sees it at once
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/records/guarded.h"
#include "core/state/app_state.h"
#include "platform/network.h"
#include "settings/caption_style.h"

namespace tavro::net {
class ConnectionThreads;  // "net/connection_threads.h"
}  // namespace tavro::net

namespace tavro::app::sharing {

struct NearbyRunning;  // "sharing/nearby/nearby_server.h"
struct PhonesRunning;  // the phones server's running record

struct NearbySlot {
  // running: the running share; null while sharing is off. Taken out whole at stop.
  core::Guarded<std::shared_ptr<NearbyRunning>> running;
  // ending: the share the user stopped last, while its listener tells the pages still open that it ended.
  core::Guarded<std::shared_ptr<NearbyRunning>> ending;
  // server_translation: true while the settings' translation is "cloud"; shared with every running server.
  std::shared_ptr<std::atomic<bool>> server_translation = std::make_shared<std::atomic<bool>>(false);
  // look: the phone pages' look words; none until the first is stored.
  core::Guarded<std::optional<settings::CaptionStyle>> look;
  // confirmations_open: the gate of confirmation cards, copied into each new server.
  std::atomic<bool> confirmations_open{false};
  // remembered_address: the network the user last picked, for the rest of the run (never written to disk).
  core::Guarded<std::optional<platform::Ipv4>> remembered_address;
  // connections: the threads serving the connections of every share this slot ran, made at the first start. A
  // stop leaves them to end by themselves (a late request is answered 404); the exit cuts them off and joins
  // them, and so does the slot's end.
  core::Guarded<std::shared_ptr<net::ConnectionThreads>> connections;
};

struct PhonesSlot {
  // running: the running phones server; null while it is off.
  core::Guarded<std::shared_ptr<PhonesRunning>> running;
  // ending: the server the user stopped last, while its listener tells the phones still open that it ended.
  core::Guarded<std::shared_ptr<PhonesRunning>> ending;
  // server_translation: as NearbySlot's, for the phones pages.
  std::shared_ptr<std::atomic<bool>> server_translation = std::make_shared<std::atomic<bool>>(false);
  // theme: the phones pages' theme word, "system", "light" or "dark"; shared with every running server.
  std::shared_ptr<core::Guarded<std::string>> theme =
      std::make_shared<core::Guarded<std::string>>(std::string("system"));
  // trusted: the trusted name's work (its threads: the name sought beside a running server, the renewals, the
  // hourly timer), whose type only app/sharing knows; the exit stops and joins them, and so does the slot's end.
  core::Guarded<std::shared_ptr<void>> trusted;
  // connections: as NearbySlot's, for the phones servers.
  core::Guarded<std::shared_ptr<net::ConnectionThreads>> connections;
};

// nearby_slot, phones_slot: the run's slot of each server, made on the first ask.
inline NearbySlot& nearby_slot(core::AppState& state) { return state.features.get<NearbySlot>(); }
inline PhonesSlot& phones_slot(core::AppState& state) { return state.features.get<PhonesSlot>(); }

}  // namespace tavro::app::sharing
