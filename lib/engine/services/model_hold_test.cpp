#include "engine/services/model_hold.h"

#include <gtest/gtest.h>

#include "engine/services/engine_starter.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/sharing_models.h"

namespace tavro::engine {
namespace {

class ModelHoldTest : public ::testing::Test {
 protected:
  std::shared_ptr<testing::Journal> journal_ = std::make_shared<testing::Journal>();
  std::shared_ptr<testing::FakeTranslationModels> engine_ = std::make_shared<testing::FakeTranslationModels>(journal_);
  std::shared_ptr<TranslationModelHold> hold_ = std::make_shared<TranslationModelHold>();
  SharedFlag stop_ = make_flag(false);
};

TEST_F(ModelHoldTest, TheStarterKeepsTheEngineUntilTheHoldReleasesIt) {
  EngineStarter start = engine_starter(engine_, hold_, stop_);
  auto started = start(translate::EngineConfig{});
  ASSERT_TRUE(started);
  EXPECT_EQ(hold_->current(), *started);
  EXPECT_EQ(engine_->users(), 1);
  model_hold_release(*hold_, *engine_);
  EXPECT_EQ(engine_->users(), 0);
  EXPECT_EQ(hold_->current(), nullptr);
  model_hold_release(*hold_, *engine_);  // empty: nothing more
  EXPECT_EQ(engine_->users(), 0);
}

TEST_F(ModelHoldTest, AStartedAgainEngineReleasesTheOneItReplaces) {
  EngineStarter start = engine_starter(engine_, hold_, stop_);
  ASSERT_TRUE(start(translate::EngineConfig{}));
  ASSERT_TRUE(start(translate::EngineConfig{}));
  EXPECT_EQ(engine_->users(), 1);
}

TEST_F(ModelHoldTest, NothingStartsOnceTheSessionStops) {
  raise_flag(stop_);
  auto started = engine_starter(engine_, hold_, stop_)(translate::EngineConfig{});
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().is_stopped());
  EXPECT_FALSE(journal_->has("engine: start"));
}

TEST_F(ModelHoldTest, AnEngineThatFinishesStartingAfterTheDropIsReleasedAtOnce) {
  // The drop has raised the flag and emptied the hold while the engine was still starting.
  auto engine = engine_->shared_engine_start(translate::EngineConfig{}, stop_);
  ASSERT_TRUE(engine);
  raise_flag(stop_);
  model_hold_release(*hold_, *engine_);
  EXPECT_FALSE(model_hold_keep(*hold_, *engine, *engine_, stop_));
  EXPECT_EQ(engine_->users(), 0);
  EXPECT_EQ(hold_->current(), nullptr);
}

TEST(ModelHoldSharing, TheSameSharedEngineStartedAgainStaysOneUser) {
  auto engines = std::make_shared<testing::SharingModels>();
  auto hold = std::make_shared<TranslationModelHold>();
  SharedFlag stop = make_flag(false);
  EngineStarter start = engine_starter(engines, hold, stop);
  auto first = start(translate::EngineConfig{});
  auto again = start(translate::EngineConfig{});
  ASSERT_TRUE(first && again);
  EXPECT_EQ(*first, *again);
  EXPECT_EQ(engines->users(*first), 1);
  model_hold_release(*hold, *engines);
  EXPECT_EQ(engines->users(*first), 0);
}

}  // namespace
}  // namespace tavro::engine
