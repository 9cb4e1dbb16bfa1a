// What the phones server's tests share: a running record put into a phones slot as the server's start would
// leave it, with no listener (the test adds the threads it wants joined), and phones joined into its room.
//
//   PhonesSlot slot;
//   PhonesRunning& running = testing::phones_running_in(slot, {"en", "ko"});
//   testing::join_phone(*running.server, "Ana", "ko");   // number 1
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "sharing/common/sharing_slots.h"
#include "sharing/phones/phones_server.h"

namespace tavro::app::sharing::testing {

// phones_running_in: a running record of the next session for `languages`, at 192.168.1.20:51234 with the
// key "k3y", the self-signed certificate `certificate`, the label template "Phone {n}" and the phones' audio
// `hub` (a fresh one when none is given); put into `slot` and answered.
inline PhonesRunning& phones_running_in(PhonesSlot& slot, std::pair<std::string, std::string> languages,
                                        std::vector<std::uint8_t> certificate = {1, 2, 3},
                                        std::shared_ptr<engine::PhoneAudio> hub = nullptr) {
  auto server = std::make_shared<PhonesServer>();
  server->key = "k3y";
  server->address = "192.168.1.20:51234";
  server->texts.phone = "Phone {n}";
  server->hub = hub ? std::move(hub) : std::make_shared<engine::PhoneAudio>();
  server->certificates =
      std::make_shared<CertificateChoice>(std::make_shared<const net::TlsIdentity>(net::TlsIdentity{certificate}));
  server->room.replace(room_new(languages));
  auto running = std::make_shared<PhonesRunning>();
  running->languages = std::move(languages);
  running->link = "https://192.168.1.20:51234/k3y/";
  running->stop = std::make_shared<net::ServeStop>();
  running->server = server;
  running->certificate = std::move(certificate);
  running->session = phones_session_next();
  running->generation = phones_generation_next();
  running->address = {192, 168, 1, 20};
  running->port = 51234;
  slot.running.replace(running);
  return *running;
}

// join_phone: a phone named `name` reading `lang` joins the server's room; its number (0 when refused).
inline std::uint32_t join_phone(PhonesServer& server, const std::string& name, const std::string& lang) {
  return server.room.with([&](PhonesRoom& room) noexcept {
    const auto number = room_join(room, "token-" + name + lang, name, lang, base::SteadyTime{});
    return number ? *number : 0u;
  });
}

}  // namespace tavro::app::sharing::testing
