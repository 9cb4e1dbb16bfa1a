#include "core/engine_slot/engine_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/held_host.h"
#include "core/testing/host_journal.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

using ::testing::ElementsAre;
using testing::HostJournal;
using testing::install;
using testing::journal_body;

class EngineActionsTest : public ::testing::Test {
 protected:
  EngineSlot& slot() { return app.state().engine; }
  void set_status(nlohmann::json status) { slot().cells().status->replace(std::move(status)); }
  // keep_capture: a kept capture share holding an input; answers its capture slot.
  std::shared_ptr<Guarded<std::shared_ptr<KeptCapture>>> keep_capture() {
    CaptureShare share = capture_share_new(0);
    share.capture->replace(std::make_shared<KeptCapture>());
    slot().capture_share().replace(share);
    return share.capture;
  }

  testing::TestApp t;
  App& app = t.make_with(settings::settings_default());
  std::shared_ptr<HostJournal> journal = std::make_shared<HostJournal>();
};

TEST_F(EngineActionsTest, TheLastStatusIsAnnouncedAgainWhenThereIsOne) {
  status_emit(app);
  EXPECT_TRUE(t.emitter.sent().empty());
  set_status({{"kind", "state"}, {"state", "listening"}, {"device", "USB"}});
  status_emit(app);
  EXPECT_THAT(t.emitter.sent(), ElementsAre(testing::FakeEmitter::Sent{
                                    "*", "engine", {{"kind", "state"}, {"state", "listening"}, {"device", "USB"}}}));
}

TEST_F(EngineActionsTest, FinishingAHealthyHostLetsItWindDownOnItsOwn) {
  auto go = std::make_shared<Gate>();
  ASSERT_TRUE(install(slot(), journal_body(journal, "host", go)));
  const HostFlags flags = journal->await_started("host");
  engine_finish(app);
  EXPECT_TRUE(engine::flag_is_set(slot().cells().stop_asked));
  EXPECT_TRUE(engine::flag_is_set(flags.ending));
  EXPECT_FALSE(engine::flag_is_set(flags.stop));
  EXPECT_FALSE(slot().engine_present());  // at once
  EXPECT_TRUE(slot().session_live());     // until its thread returns
  gate_open(*go);
  gate_wait(*slot().gate());
  EXPECT_FALSE(slot().session_live());
  EXPECT_TRUE(slot().host_installed());
}

TEST_F(EngineActionsTest, FinishingAFailedHostStopsAndJoinsItFirst) {
  ASSERT_TRUE(install(slot(), [journal = journal](HostStart start) {
    journal->started("host", start);
    start.flags.stop->wait(false);
    journal->note("stopped");
  }));
  (void)journal->await_started("host");
  set_status({{"kind", "state"}, {"state", "failed"}});
  engine_finish(app);
  EXPECT_FALSE(slot().host_installed());
  EXPECT_THAT(journal->lines(), ElementsAre("host starts", "stopped"));
}

TEST_F(EngineActionsTest, FinishingWhileOnlyARestartIsUnderWayReleasesTheKeptCapture) {
  const auto kept = keep_capture();
  slot().cells().pending_restarts->store(1);
  engine_finish(app);
  EXPECT_FALSE(slot().capture_share().copy());
  EXPECT_EQ(kept->copy(), nullptr);
  EXPECT_TRUE(engine::flag_is_set(slot().cells().stop_asked));
}

TEST_F(EngineActionsTest, FinishingKeepsTheCaptureWithoutARestartOrBesideAHost) {
  const auto kept = keep_capture();
  engine_finish(app);  // no restart under way
  EXPECT_NE(kept->copy(), nullptr);
  testing::HeldHost host(slot());
  slot().cells().pending_restarts->store(1);
  engine_finish(app);  // a host is installed
  EXPECT_NE(kept->copy(), nullptr);
}

TEST_F(EngineActionsTest, ReleasingTheCaptureShareEmptiesIt) {
  capture_share_release(app);  // nothing held: nothing to drop
  const auto kept = keep_capture();
  capture_share_release(app);
  EXPECT_FALSE(slot().capture_share().copy());
  EXPECT_EQ(kept->copy(), nullptr);
}

TEST_F(EngineActionsTest, ThePreviewHostIsInstalledLikeAnyHost) {
  engine::raise_flag(slot().cells().stop_asked);
  slot().model_kind_set(kModelTavro);
  testing::HeldHost before(slot());
  preview_host_start(app);
  EXPECT_FALSE(engine::flag_is_set(slot().cells().stop_asked));
  EXPECT_EQ(slot().run_count(), 2u);
  gate_wait(*slot().gate());  // without the App's preview meeting, its body returns at once
  EXPECT_TRUE(slot().host_installed());
  EXPECT_FALSE(slot().engine_alive());
  testing::HeldHost after(slot());
  EXPECT_EQ(slot().engine_capture_state(), kModelNone);
}

}  // namespace
}  // namespace tavro::app::core
