#include "sharing/phones/phones_event.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/engine_slot/session_operations.h"
#include "core/lifecycle/exit_steps.h"
#include "core/sharing_steps.h"
#include "core/testing/test_app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_commands.h"
#include "sharing/nearby/sharing_hooks.h"
#include "sharing/phones/phones_server.h"
#include "sharing/phones/phones_state.h"
#include "sharing/testing/phones_testing.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using testing::join_phone;
using testing::phones_running_in;

// The program's sharing hooks over a test App, and the events its windows got.
class PhonesHooks : public ::testing::Test {
 protected:
  PhonesHooks() {
    t.sharing = program_sharing_hooks();
    app = &t.make_with(settings::settings_default());
  }
  std::vector<json> sent(const std::string& event) const {
    std::vector<json> out;
    for (const auto& one : t.emitter.sent()) {
      if (one.event == event && one.target == "*") out.push_back(one.payload);
    }
    return out;
  }
  std::vector<engine::LanguagePair> extra_pairs() { return app->state().engine.cells().extra_pairs->copy(); }

  core::testing::TestApp t;
  core::App* app = nullptr;
};

TEST_F(PhonesHooks, StoppingAllSharingWithOnlyThePhonesServerSaysThePhonesAreOff) {
  PhonesRunning& running = phones_running_in(phones_slot(app->state()), {"en", "ko"});
  const std::uint64_t session = running.session;
  join_phone(*running.server, "Ana", "ja");  // refused: not a language of the meeting
  join_phone(*running.server, "Bo", "ko");
  core::session_targets_update(app->state().engine, phones_list(phones_slot(app->state())));
  ASSERT_FALSE(extra_pairs().empty());

  app::core::sharing_stop(*app);
  EXPECT_EQ(phones_slot(app->state()).running.copy(), nullptr);
  EXPECT_TRUE(extra_pairs().empty());
  EXPECT_EQ(sent("phones"),
            (std::vector<json>{{{"max", 8}, {"on", false}, {"phones", json::array()}, {"session", session}}}));
  EXPECT_TRUE(sent("nearby").empty()) << "no share ran";
}

TEST_F(PhonesHooks, StoppingAllSharingWithoutAPhonesServerSaysNothingOfPhones) {
  app::core::sharing_stop(*app);
  EXPECT_TRUE(sent("phones").empty());
  EXPECT_TRUE(sent("nearby").empty());
}

TEST_F(PhonesHooks, TheExitsSecondStepStopsThePhonesServerAndTellsNobody) {
  std::shared_ptr<PhonesServer> server = phones_running_in(phones_slot(app->state()), {"en", "ko"}).server;
  const std::vector<core::ExitStep> steps = core::exit_steps();
  ASSERT_GE(steps.size(), 2u);
  ASSERT_EQ(steps[1].name, "phones");
  steps[1].run(*app);
  EXPECT_EQ(phones_slot(app->state()).running.copy(), nullptr);
  EXPECT_FALSE(server->open.load());
  EXPECT_TRUE(t.emitter.sent().empty());
}

TEST_F(PhonesHooks, StoppingTheNearbyShareKeepsThePairsThePhonesAskFor) {
  PhonesRunning& running = phones_running_in(phones_slot(app->state()), {"en", "ko"});
  join_phone(*running.server, "Bo", "en");
  core::session_targets_update(app->state().engine, {{.source = "en", .target = "ja"}});  // a talk's listener
  nearby_stop_and_emit(*app);
  EXPECT_EQ(extra_pairs(), (std::vector<engine::LanguagePair>{{.source = "ko", .target = "en"}}));
  EXPECT_NE(phones_slot(app->state()).running.copy(), nullptr) << "the phones server keeps running";
}

}  // namespace
}  // namespace tavro::app::sharing
