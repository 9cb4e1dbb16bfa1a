#include "sharing/nearby/confirmation_commands.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/confirmation_store.h"
#include "sharing/nearby/nearby_commands.h"
#include "sharing/nearby/room_feed.h"
#include "sharing/testing/nearby_bench.h"
#include "sharing/testing/raw_client.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using testing::NearbyBench;

template <class T>
std::string confirmation_commands_error_of(const Result<T>& result) {
  return result ? std::string("(no error)") : result.error().message;
}

json confirmation_commands_line(std::uint64_t id, std::string source, std::string target) {
  return {{"kind", "line"}, {"id", id}, {"source", std::move(source)}, {"target", std::move(target)}};
}

std::shared_ptr<NearbyServer> server_of(NearbyBench& bench) {
  const auto running = nearby_slot(bench.app().state()).running.copy();
  return running ? running->server : nullptr;
}

// http: one request to the running share: the status line and the body's JSON.
std::pair<std::string, json> http(const std::shared_ptr<NearbyServer>& server, const std::string& method,
                                  const std::string& route, const std::string& capability = "",
                                  const std::string& body = "") {
  const std::string header = capability.empty() ? "" : "X-Tavro-Confirmation: " + capability + "\r\n";
  testing::ShareReply answer = testing::http_exchange(server, method, route, header, body);
  return {answer.status, answer.json};
}

struct ConfirmationCommandsTest : ::testing::Test {
  // live: a meeting share whose cards are open.
  void live() {
    ASSERT_TRUE(bench.start());
    set_confirmation_input(nearby_slot(bench.app().state()), false);
  }
  NearbyBench bench;
};

TEST_F(ConfirmationCommandsTest, TheGuardRefusesOutsideALiveMeetingShare) {
  struct Case {
    std::string what;
    std::string profile;
    std::string recording;
    bool share;
    bool open;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"before any share", "meeting", "", false, false, "sharing-off"},
           {"closed cards", "meeting", "", true, false, "sharing-off"},
           {"viewing with a share", "viewing", "", true, true, "live-meeting-only"},
           {"talk", "talk", "", false, false, "live-meeting-only"},
           {"a recording", "meeting", "/tmp/a.wav", true, true, "live-meeting-only"},
           {"a blank recording", "meeting", " \t", true, true, "(no error)"},
           {"a live meeting", "meeting", "", true, true, "(no error)"},
       }) {
    NearbyBench bench;
    bench.settings.profile = "meeting";
    bench.settings.recording = c.recording;
    if (c.share) {
      ASSERT_TRUE(bench.start()) << c.what;
    }
    if (c.open) set_confirmation_input(nearby_slot(bench.app().state()), false);
    bench.app().state().settings.with([&](settings::Settings& s) noexcept { s.profile = c.profile; });
    EXPECT_EQ(confirmation_commands_error_of(bench.call("confirmation_status")), c.error) << c.what;
    EXPECT_EQ(confirmation_commands_error_of(bench.call("confirmation_review", {{"id", 1}})),
              c.error == "(no error)" ? "final-caption-unavailable" : c.error)
        << c.what;
    EXPECT_EQ(confirmation_commands_error_of(
                  bench.call("confirmation_send", {{"id", 1}, {"revision", "r"}, {"recipient", "x"}})),
              c.error == "(no error)" ? "final-caption-unavailable" : c.error)
        << c.what;
  }
}

TEST_F(ConfirmationCommandsTest, AStoppingOrTalkServerIsSharingOff) {
  live();
  const auto server = server_of(bench);
  server->running.store(false);
  EXPECT_EQ(confirmation_commands_error_of(bench.call("confirmation_status")), "sharing-off");
  server->running.store(true);
  EXPECT_EQ(confirmation_commands_error_of(bench.call("confirmation_status")), "(no error)");

  // A talk's share, held by the slot without a listener: its cards are never served.
  NearbyBench talk_bench;
  auto talk = std::make_shared<NearbyRunning>();
  talk->server = std::make_shared<NearbyServer>();
  talk->server->talk = std::make_shared<Talk>();
  talk->server->confirmations_open.store(true);
  nearby_slot(talk_bench.app().state()).running.replace(talk);
  EXPECT_EQ(confirmation_commands_error_of(
                talk_bench.call("confirmation_send", {{"id", 1}, {"revision", "r"}, {"recipient", "x"}})),
            "sharing-off");
}

TEST_F(ConfirmationCommandsTest, ReviewsAndSendsTheFinalLines) {
  live();
  NearbySlot& slot = nearby_slot(bench.app().state());
  nearby_room_apply(slot, confirmation_commands_line(3, "hello", "hola"));
  const json reviewed = bench.call("confirmation_review", {{"id", 3}}).value();
  EXPECT_EQ(reviewed, (json{{"id", 3},
                            {"revision", confirmation_revision(3, "hello", "hola")},
                            {"source", "hello"},
                            {"target", "hola"}}));
  EXPECT_EQ(confirmation_commands_error_of(bench.call("confirmation_review", {{"id", 9}})),
            "final-caption-unavailable");
  confirmation_retranslating(slot, 3);
  EXPECT_EQ(confirmation_commands_error_of(bench.call("confirmation_review", {{"id", 3}})),
            "retranslation-unavailable");
  // A refined line: the revision reviewed before no longer sends.
  nearby_room_apply(slot, confirmation_commands_line(3, "hello", "hola"));
  const auto [status, joined] = http(server_of(bench), "POST", "confirmation/join", "", "{}");
  ASSERT_EQ(status, "200 OK");
  const std::string revision = bench.call("confirmation_review", {{"id", 3}}).value()["revision"];
  nearby_room_apply(slot, confirmation_commands_line(3, "hello", "hola!"));
  EXPECT_EQ(confirmation_commands_error_of(bench.call(
                "confirmation_send", {{"id", 3}, {"revision", revision}, {"recipient", joined["recipient"]}})),
            "caption-changed");
  EXPECT_EQ(
      confirmation_commands_error_of(bench.call(
          "confirmation_send",
          {{"id", 3}, {"revision", confirmation_revision(3, "hello", "hola!")}, {"recipient", std::string(32, '0')}})),
      "recipient-disconnected");
  // The dispatcher refuses a mistyped argument before the body.
  EXPECT_NE(confirmation_commands_error_of(bench.call("confirmation_review", {{"id", "3"}})), "(no error)");
}

TEST_F(ConfirmationCommandsTest, AJoinedBrowserAnswersTheCardItWasSent) {
  live();
  const auto server = server_of(bench);
  const auto [joined_status, joined] = http(server, "POST", "confirmation/join", "", "{}");
  ASSERT_EQ(joined_status, "200 OK");
  const std::string capability = joined["capability"];
  const std::string recipient = joined["recipient"];
  nearby_room_apply(nearby_slot(bench.app().state()),
                    confirmation_commands_line(7, "the meeting starts", "la reunión empieza"));
  const json reviewed = bench.call("confirmation_review", {{"id", 7}}).value();
  const json sent =
      bench.call("confirmation_send", {{"id", 7}, {"revision", reviewed["revision"]}, {"recipient", recipient}})
          .value();
  EXPECT_EQ(sent["recipients"], json::array({recipient}));
  EXPECT_EQ(sent["card"]["caption"], reviewed);
  EXPECT_EQ(sent["card"]["response"], nullptr);

  const auto [poll_status, polled] = http(server, "GET", "confirmation/poll", capability);
  ASSERT_EQ(poll_status, "200 OK");
  EXPECT_EQ(polled["card"], sent["card"]);
  const json body = {{"card", polled["card"]["id"]}, {"revision", reviewed["revision"]}, {"choice", "correct"}};
  const auto [answer_status, answered] = http(server, "POST", "confirmation/answer", capability, body.dump());
  EXPECT_EQ(answer_status, "200 OK");
  EXPECT_EQ(answered["accepted"], true);
  EXPECT_EQ(bench.call("confirmation_status").value()["card"]["response"], "correct");

  // The engine stopping closes the cards: the commands are off and the old capability is forgotten.
  nearby_room_apply(nearby_slot(bench.app().state()), {{"kind", "state"}, {"state", "stopped"}});
  EXPECT_EQ(confirmation_commands_error_of(bench.call("confirmation_status")), "sharing-off");
  EXPECT_EQ(http(server, "GET", "confirmation/poll", capability).second, (json{{"error", "confirmations-paused"}}));
  set_confirmation_input(nearby_slot(bench.app().state()), false);
  EXPECT_EQ(http(server, "GET", "confirmation/poll", capability).second, (json{{"error", "unauthorized"}}));
}

TEST_F(ConfirmationCommandsTest, RoutesCommandsAndTheFeedRace) {
  live();
  const auto server = server_of(bench);
  NearbySlot& slot = nearby_slot(bench.app().state());
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (std::uint64_t id = 1; !done.load(); ++id) {
      nearby_room_apply(slot, confirmation_commands_line(id % 80, "words " + std::to_string(id), "palabras"));
      if (id % 7 == 0) confirmation_retranslating(slot, id % 80);
      if (id % 50 == 0) set_confirmation_input(slot, false);
    }
  });
  threads.emplace_back([&] {
    while (!done.load()) {
      const auto status = bench.call("confirmation_status");
      if (!status || (*status)["recipients"].empty()) continue;
      for (std::uint64_t id = 0; id < 80; ++id) {
        const auto reviewed = bench.call("confirmation_review", {{"id", id}});
        if (!reviewed) continue;
        (void)bench.call(
            "confirmation_send",
            {{"id", id}, {"revision", (*reviewed)["revision"]}, {"recipient", (*status)["recipients"][0]}});
        break;
      }
    }
  });
  for (int i = 0; i < 40; ++i) {
    const auto [status, joined] = http(server, "POST", "confirmation/join", "", "{}");
    if (status != "200 OK") continue;
    const auto [poll_status, polled] = http(server, "GET", "confirmation/poll", joined["capability"]);
    EXPECT_TRUE(poll_status == "200 OK" || poll_status == "409 Conflict") << poll_status;
    if (poll_status == "200 OK" && polled["card"].is_object()) {
      const json body = {{"card", polled["card"]["id"]},
                         {"revision", polled["card"]["caption"]["revision"]},
                         {"choice", "needs-correction"}};
      (void)http(server, "POST", "confirmation/answer", joined["capability"], body.dump());
    }
  }
  done = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(confirmation_commands_error_of(bench.call("confirmation_status")), "(no error)");
}

}  // namespace
}  // namespace tavro::app::sharing
