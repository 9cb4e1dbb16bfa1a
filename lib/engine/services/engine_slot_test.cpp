#include "engine/services/engine_slot.h"

#include <gtest/gtest.h>

#include "engine/services/engine_starter.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/sharing_engine.h"

namespace tavro::engine {
namespace {

class EngineSlotTest : public ::testing::Test {
 protected:
  std::shared_ptr<testing::Journal> journal_ = std::make_shared<testing::Journal>();
  std::shared_ptr<testing::FakeTranslationEngine> engine_ = std::make_shared<testing::FakeTranslationEngine>(journal_);
  std::shared_ptr<SharedEngineSlot> slot_ = std::make_shared<SharedEngineSlot>();
  SharedFlag stop_ = make_flag(false);
};

TEST_F(EngineSlotTest, TheStarterKeepsTheEngineUntilTheSlotReleasesIt) {
  EngineStarter start = engine_starter(engine_, slot_, stop_);
  auto started = start(translate::EngineConfig{});
  ASSERT_TRUE(started);
  EXPECT_EQ(slot_->current(), *started);
  EXPECT_EQ(engine_->users(), 1);
  engine_slot_release(*slot_, *engine_);
  EXPECT_EQ(engine_->users(), 0);
  EXPECT_EQ(slot_->current(), nullptr);
  engine_slot_release(*slot_, *engine_);  // empty: nothing more
  EXPECT_EQ(engine_->users(), 0);
}

TEST_F(EngineSlotTest, AStartedAgainEngineReleasesTheOneItReplaces) {
  EngineStarter start = engine_starter(engine_, slot_, stop_);
  ASSERT_TRUE(start(translate::EngineConfig{}));
  ASSERT_TRUE(start(translate::EngineConfig{}));
  EXPECT_EQ(engine_->users(), 1);
}

TEST_F(EngineSlotTest, NothingStartsOnceTheSessionStops) {
  raise_flag(stop_);
  auto started = engine_starter(engine_, slot_, stop_)(translate::EngineConfig{});
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().is_stopped());
  EXPECT_FALSE(journal_->has("engine: start"));
}

TEST_F(EngineSlotTest, AnEngineThatFinishesStartingAfterTheDropIsReleasedAtOnce) {
  // The drop has raised the flag and emptied the slot while the engine was still starting.
  auto engine = engine_->shared_engine_start(translate::EngineConfig{}, stop_);
  ASSERT_TRUE(engine);
  raise_flag(stop_);
  engine_slot_release(*slot_, *engine_);
  EXPECT_FALSE(engine_slot_keep(*slot_, *engine, *engine_, stop_));
  EXPECT_EQ(engine_->users(), 0);
  EXPECT_EQ(slot_->current(), nullptr);
}

TEST(EngineSlotSharing, TheSameSharedEngineStartedAgainStaysOneUser) {
  auto engines = std::make_shared<testing::SharingEngine>();
  auto slot = std::make_shared<SharedEngineSlot>();
  SharedFlag stop = make_flag(false);
  EngineStarter start = engine_starter(engines, slot, stop);
  auto first = start(translate::EngineConfig{});
  auto again = start(translate::EngineConfig{});
  ASSERT_TRUE(first && again);
  EXPECT_EQ(*first, *again);
  EXPECT_EQ(engines->users(*first), 1);
  engine_slot_release(*slot, *engines);
  EXPECT_EQ(engines->users(*first), 0);
}

}  // namespace
}  // namespace tavro::engine
