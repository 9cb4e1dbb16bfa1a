// Starting the phones server: the checks (profile, policy), the languages, the shared flags, the address, then
// the stop of a server that runs, the key, the self-signed certificate and its TLS context, the listening
// socket, the records, the listener thread "tavro-phones" and the watch loop's "tavro-phones-watch", and the
// running state in the slot, in that order. The page command phones_start ("sharing/phones/phones_commands.h") answers
// with what it returns.
//
//   PhonesServices services{.network = &network};
//   Result<PhonesJoinInfo> started = phones_start(app, std::move(texts), services);
//   // failed: "viewing", "policy", "no-network", "not-private" or "unavailable: " and the failure's text
#pragma once

#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "net/socket.h"
#include "platform/network.h"
#include "sharing/common/phone_texts.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/phones/phones_serve.h"
#include "sharing/phones/phones_state.h"
#include "sharing/phones/trusted/trusted_thread.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// PhonesServices: what a phones server runs on. Empty members take the program's own.
struct PhonesServices {
  platform::Network* network = nullptr;                                 // null: the system's network
  std::function<Result<base::UniqueFd>(const platform::Ipv4&)> listen;  // empty: net::tcp_listen
  ThreadStart spawn;                                                    // empty: base::spawn_thread
  PhonesConnection connection;                                          // empty: phones_request
  // report: the watch loop's report of the phone list, on its thread, with the App and the server's session;
  // empty: nobody is told (the program's report is given by the phones' own start from the page).
  std::function<void(core::App& app, std::uint64_t session, const nlohmann::json& phones)> report;
  TrustedServices trusted;  // the trusted name's account identity and resolver
};

// phones_start: starts a phones server showing the page words `texts` (cleaned here). "viewing" (the talk
// or viewing profile), "policy" (offline), "no-network" and "not-private" leave a running server as it was;
// from the stop of a running server on, a failure ("unavailable: " and its text) leaves none, and the pages
// are told it is off. On success every window has had "phones" on with the new session.
[[nodiscard]] Result<PhonesJoinInfo> phones_start(core::App& app, PhoneTexts texts, const PhonesServices& services);

}  // namespace tavro::app::sharing
