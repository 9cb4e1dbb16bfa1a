// What the tests of the phones' routes share: a server record whose routes are called directly (no socket),
// on a manual clock, and phones joined through the join route.
//
//   RouteBench bench({"en", "ko"});
//   JoinedPhone ana = bench.join("Ana", "ko");                      // number 1, a 32-digit token
//   nlohmann::json shown = bench.json_of(phones_captions(bench.server(), ana.query(), bench.clock.now()));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sharing/phones/phones_server.h"
#include "sharing/phones/routes/join_route.h"

namespace tavro::app::sharing::testing {

// JoinedPhone: a phone the join route let in.
struct JoinedPhone {
  std::string token;
  std::uint32_t number = 0;
  // query: "d=<token>" and `more` after an "&".
  std::string query(std::string_view more = "") const {
    return "d=" + token + (more.empty() ? "" : "&" + std::string(more));
  }
};

// phone_numbers: the "number" of each phone of a phone list (phones_roster), in order.
inline std::vector<std::uint32_t> phone_numbers(const nlohmann::json& phones) {
  std::vector<std::uint32_t> out;
  for (const nlohmann::json& phone : phones) out.push_back(phone["number"]);
  return out;
}

class RouteBench {
 public:
  explicit RouteBench(std::pair<std::string, std::string> languages = {"en", "ko"}) {
    server_->address = "192.168.1.20:51234";
    server_->computer = "OFFICE-PC (192.168.1.20)";
    server_->texts.phone = "Phone {n}";
    server_->hub = engine::phone_audio_new();
    server_->server_translation = std::make_shared<std::atomic<bool>>(false);
    server_->theme = std::make_shared<core::Guarded<std::string>>(std::string("dark"));
    server_->room.replace(room_new(std::move(languages)));
    server_->clock = &clock;
  }

  PhonesServer& server() { return *server_; }
  std::shared_ptr<PhonesServer> shared() { return server_; }

  // join: `name` joins reading `lang` now; a refusal fails the test and answers number 0.
  JoinedPhone join(std::string_view name, std::string_view lang) {
    const net::HttpReply reply = phones_join(*server_, "lang=" + std::string(lang), name, clock.now());
    EXPECT_EQ(reply.status, "200 OK") << reply.body;
    const nlohmann::json body = json_of(reply);
    if (!body.contains("token")) return {};
    return {body["token"].get<std::string>(), body["number"].get<std::uint32_t>()};
  }

  // json_of: the reply's body read as JSON; null for one that is not.
  static nlohmann::json json_of(const net::HttpReply& reply) {
    return nlohmann::json::parse(reply.body, nullptr, false).is_discarded() ? nlohmann::json()
                                                                            : nlohmann::json::parse(reply.body);
  }

  base::ManualClock clock;

 private:
  std::shared_ptr<PhonesServer> server_ = std::make_shared<PhonesServer>();
};

}  // namespace tavro::app::sharing::testing
