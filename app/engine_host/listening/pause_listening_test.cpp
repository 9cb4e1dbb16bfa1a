#include "engine_host/listening/pause_listening.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/channel.h"
#include "core/app.h"
#include "engine/controls.h"
#include "engine_host/payloads/state_payloads.h"
#include "engine_host/testing/host_app_test.h"
#include "engine_host/testing/host_test_support.h"

namespace tavro::app::engine_host {
namespace {

using ::testing::ElementsAre;
using testing::engine_payloads;
using ::testing::IsEmpty;

class PauseListeningTest : public testing::HostAppTest {
 protected:
  // running: a session's controls in the slot, as a host publishes them.
  engine::Controls running() {
    auto [commands, received] = base::unbounded_channel<engine::Command>();
    receiver.emplace(std::move(received));
    engine::Controls controls{.commands = commands, .paused = engine::make_flag(false)};
    cells().controls->replace(controls);
    cells().pending_restarts->store(1);  // a background restart keeps the slot steerable without a host
    return controls;
  }
  std::vector<nlohmann::json> asked() {
    std::vector<nlohmann::json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "pause-asked") out.push_back(sent.payload);
    }
    return out;
  }

  std::optional<base::Receiver<engine::Command>> receiver;
};

TEST_F(PauseListeningTest, WithNothingRunningOrStartingNothingChanges) {
  make();
  pause_listening(*app, true);
  EXPECT_FALSE(app->state().engine.paused());
  EXPECT_THAT(t.emitter.sent(), IsEmpty());
}

TEST_F(PauseListeningTest, APauseWhileARestartLoadsHoldsForTheSessionToCome) {
  make();
  cells().pending_restarts->store(1);
  pause_listening(*app, true);
  EXPECT_TRUE(app->state().engine.paused());
  EXPECT_THAT(asked(), ElementsAre(true));
  EXPECT_THAT(engine_payloads(t.emitter), IsEmpty());  // the session's own state will tell

  pause_listening(*app, false);
  EXPECT_FALSE(app->state().engine.paused());
  EXPECT_THAT(asked(), ElementsAre(true, false));
}

TEST_F(PauseListeningTest, ARunningSessionPausesAndListensAgain) {
  make();
  engine::Controls controls = running();
  pause_listening(*app, true);
  EXPECT_TRUE(engine::controls_paused(controls));
  pause_listening(*app, false);
  EXPECT_FALSE(engine::controls_paused(controls));
  EXPECT_THAT(engine_payloads(t.emitter), IsEmpty());
}

TEST_F(PauseListeningTest, UnderTheConnectedHoldTheSessionStaysPausedAndTheHostTellsThePages) {
  make();
  engine::Controls controls = running();
  engine::store_flag(cells().connected_hold, true);
  pause_listening(*app, true);
  pause_listening(*app, false);
  EXPECT_TRUE(engine::controls_paused(controls));
  EXPECT_FALSE(app->state().engine.paused());  // the user's wish is kept apart from the hold
  EXPECT_THAT(engine_payloads(t.emitter),
              ElementsAre(nlohmann::json{{"kind", "state"}, {"state", "paused"}}, state_event_payload()));
}

}  // namespace
}  // namespace tavro::app::engine_host
