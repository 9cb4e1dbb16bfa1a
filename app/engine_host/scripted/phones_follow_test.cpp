// The phones server follows a meeting run by the real engine host: the program's followers and sharing hooks,
// and a phones server's records in the App's phones slot.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/sharing_hooks.h"
#include "core/sharing_steps.h"
#include "engine_host/testing/scripted_host_run.h"
#include "meeting/record/record_follower.h"
#include "privacy/personal_follower.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/sharing_followers.h"
#include "sharing/nearby/sharing_hooks.h"
#include "sharing/phones/phones_server.h"
#include "sharing/testing/phones_testing.h"

namespace tavro::app::engine_host {
namespace {

// The program's followers of a meeting's start and end that this library's tests reach: the nearby share's and
// the meeting record's.
app::core::MeetingFollowers phones_follow_meetings(app::core::App& app) {
  return {sharing::nearby_meeting_follower(app), meeting::meeting_record_follower(app)};
}

// The program's followers of the sharing servers' rooms, with the masking between them.
app::core::EventFollowers phones_follow_followers(app::core::App& app, std::uint64_t) {
  return {app::core::phones_room_follower(app), privacy::masking_follower(), app::core::nearby_room_follower(app)};
}

using nlohmann::json;
using testing::ScriptedHostRun;

std::string phones_script_line(std::uint64_t after_ms, std::uint64_t id, const std::string& source,
                               std::uint32_t speaker) {
  const json event = {{"kind", "line"},     {"id", id},
                      {"source", source},   {"target", "번역 " + std::to_string(id)},
                      {"speaker", speaker}, {"lang", {{"source", "en"}, {"target", "ko"}}}};
  return json{{"after_ms", after_ms}, {"event", event}}.dump() + "\n";
}

class PhonesFollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.sharing = sharing::program_sharing_hooks();
    settings::Settings settings = settings::settings_default();
    settings.mask_personal = true;
    app = &t.make_with(settings);
    server = sharing::testing::phones_running_in(sharing::phones_slot(app->state()), {"en", "ko"}).server;
    sharing::testing::join_phone(*server, "Ana", "ko");
  }

  // lines_sent: the "line" payloads of the "engine" event the windows got.
  std::vector<json> lines_sent() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "engine" && sent.payload.value("kind", "") == "line") out.push_back(sent.payload);
    }
    return out;
  }

  app::core::testing::TestApp t;
  app::core::App* app = nullptr;
  base::testing::TempFolder folder{"tavro-phones-follow"};
  std::shared_ptr<sharing::PhonesServer> server;
};

TEST_F(PhonesFollowTest, TheSpeakingPhonesNameReachesTheWindowsAndTheQueueTheMaskedText) {
  ScriptedHostRun host(t, *app,
                       folder.file("meeting.jsonl", phones_script_line(0, 1, "call 010-1234-5678", 1) +
                                                        phones_script_line(100, 2, "bye", 2)),
                       phones_follow_meetings, phones_follow_followers);
  host.advance_until([&] { return lines_sent().size() == 2; });
  host.finish();

  const std::vector<json> lines = lines_sent();
  // The windows get the texts as said (their pages hide personal details) and who said it.
  EXPECT_EQ(lines[0]["source"], "call 010-1234-5678");
  EXPECT_EQ(lines[0]["device"], "Ana");
  EXPECT_FALSE(lines[1].contains("device")) << "no phone 2 has joined";

  const std::vector<sharing::PhoneEvent> queued =
      server->events.read([](const sharing::PhoneEventList& kept, std::uint64_t) noexcept {
        return std::vector<sharing::PhoneEvent>(kept.begin(), kept.end());
      });
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].payload["source"], "call ••••");
  EXPECT_EQ(queued[0].payload["device"], "Ana");
  EXPECT_EQ(server->room.copy().lines.front().source, "call ••••");
}

}  // namespace
}  // namespace tavro::app::engine_host
