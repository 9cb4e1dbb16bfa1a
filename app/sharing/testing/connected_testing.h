// What the connected-mode tests share: a started phones server on 127.0.0.1 whose clock is paced with real
// time, the link record of its app link, and a resolver's answer for one loopback port.
//
//   PhonesBench server;
//   ParsedLink link = server.link();   // "10.0.0.7:port", pinned to the server's certificate
//   options.resolve = [&](auto, auto) { return std::vector{loopback(server.running->port)}; };
#pragma once

#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "net/tls/certificate_pin.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/connected/client_shared.h"
#include "sharing/phones/phones_start.h"
#include "sharing/testing/nearby_bench.h"

namespace tavro::app::sharing::testing {

using namespace std::chrono_literals;

inline ResolvedAddress loopback(std::uint16_t port) {
  ResolvedAddress resolved;
  auto& in = reinterpret_cast<sockaddr_in&>(resolved.address);
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  resolved.size = sizeof(sockaddr_in);
  return resolved;
}

inline std::array<std::uint8_t, 32> pin_of(std::span<const std::uint8_t> der) {
  const std::string bytes = base::base64url_decode(net::certificate_pin(der)).value();
  std::array<std::uint8_t, 32> pin{};
  std::copy(bytes.begin(), bytes.end(), pin.begin());
  return pin;
}

// PhonesBench: a started phones server on 127.0.0.1 (its address "10.0.0.7:port"), its clock moved with
// real time by a pacer so that its listener, watch loop and long polls run as in the program.
struct PhonesBench : NearbyBench {
  PhonesBench() {
    phones.network = &network;
    phones.listen = services.listen;
    const Result<PhonesJoinInfo> started = phones_start(app(), PhoneTexts{}, phones);
    EXPECT_TRUE(started) << started.error().message;
    running = phones_slot(app().state()).running.copy();
    pacer = std::thread([this] {
      while (!paced_out.load()) {
        t.clock.advance(10ms);
        std::this_thread::sleep_for(10ms);
      }
    });
  }
  ~PhonesBench() {
    (void)phones_server_stop(phones_slot(app().state()));
    paced_out = true;
    pacer.join();
  }

  // link: the app link's record for this server, with the key, the port and the pin as given.
  ParsedLink link(std::string port_prefix = "", bool upper_key = false) const {
    std::string key = running->server->key;
    if (upper_key) {
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return {.address = "10.0.0.7:" + port_prefix + std::to_string(running->port),
            .host = "10.0.0.7",
            .room_key = key,
            .pinned = true,
            .pin = pin_of(running->certificate)};
  }

  // link_text: the app link another computer would be given.
  std::string link_text() const {
    return "https://10.0.0.7:" + std::to_string(running->port) + "/" + running->server->key +
           "/#k=" + net::certificate_pin(running->certificate);
  }

  PhonesServices phones;
  std::shared_ptr<PhonesRunning> running;
  std::atomic<bool> paced_out{false};
  std::thread pacer;
};

}  // namespace tavro::app::sharing::testing
