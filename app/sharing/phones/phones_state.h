// The operations on the running phones server that the rest of the program and the server's own background
// work call: whether a session still runs and where, its trusted-name state, switching it to a trusted name,
// the join details shown for pairing, the roster of joined phones, and the translation pairs the phones'
// languages need. Each takes the slot's lock first and answers its empty result (none, false, an empty list)
// when no server runs; an old session number never changes a newer server.
//
//   if (!phones_address(slot, session)) return;                     // that server has stopped: give up
//   if (phones_use_trusted_name(slot, session, name, identity)) emit_status();
//   std::optional<PhonesJoinInfo> info = phones_join_info(slot);
//   core::session_targets_update(app.state().engine, phones_list(slot));
//
// Any thread. Names and languages come from phones: they are data in what these answer, never markup.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/records/language_pair.h"
#include "platform/network.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/trusted/certificate_choice.h"

namespace tavro::app::sharing {

struct PhonesServer;

// PhonesJoinInfo: what pairing shows of the running server.
struct PhonesJoinInfo {
  std::string link;         // the trusted link when recorded, else the base link
  std::string base_link;    // "https://address:port/key/"
  nlohmann::json phones;    // phones_roster
  std::string fingerprint;  // net::certificate_pin of the self-signed certificate: 43 characters
  std::string state;        // "off", "wait" or "on"
};

// phones_address: the running server's IPv4 address when it runs as `session`; none otherwise.
std::optional<platform::Ipv4> phones_address(const PhonesSlot& slot, std::uint64_t session);

// phones_set_state: stores `word` as the trusted-name state of the server running as `session`, unless a
// trusted link is recorded (then "on" stays). True when that session runs, stored or not; false otherwise.
bool phones_set_state(PhonesSlot& slot, std::uint64_t session, std::string_view word);

// phones_use_trusted_name: switches the server running as `session` to the trusted name `name` with
// `identity`: the name in lower case (only "A" to "Z" change) in the certificate choice with the identity,
// "name:port" as the trusted host a request's Host is compared with, "https://name:port/key/" as the
// trusted link, and the state "on". True when done; false (the identity dropped, nothing changed) when
// another session or none runs.
bool phones_use_trusted_name(PhonesSlot& slot, std::uint64_t session, std::string_view name,
                             std::shared_ptr<const net::TlsIdentity> identity);

// phones_join_info: the running server's join details; none when none runs.
std::optional<PhonesJoinInfo> phones_join_info(const PhonesSlot& slot);

// phones_roster: one object per phone in the room's order, {"lang", "name", "number", "status"}: its
// reading language, phone_label (its name or the label template with its number), its number, and "on"
// when its turn is at the front of the floor, "wait" when further back, "idle" without one. Takes the room's
// lock, then the floor's.
nlohmann::json phones_roster(const PhonesServer& server);

// phones_list: the extra translation pairs the joined phones' languages ask of the running session: the
// phones' distinct languages in the order of their first phone, through translate::listener_packs with the
// server's languages; empty when no server runs.
std::vector<engine::LanguagePair> phones_list(const PhonesSlot& slot);

// phones_remove: drops the phone numbered `number` from the running server's floor, then every roster entry
// with that number from its room, and raises the roster revision even when none was there (the watch loop
// reports the list afresh). Whether the roster changed; false, changing nothing, when no server runs. The
// phone learns of it at its next request (403).
bool phones_remove(PhonesSlot& slot, std::uint32_t number);

}  // namespace tavro::app::sharing
