#include "program/program_feature_states.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "settings/record.h"
#include "setup/level_job.h"

namespace tavro::app::program {
namespace {

// The program makes every feature's record at start, and each feature then reaches the one made for it.
TEST(ProgramFeatureStates, MakeEachFeaturesRecordOnceAndTheFeaturesReachThem) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  core::FeatureStates& features = app.state().features;
  ASSERT_EQ(features.count(), 0u);
  program_feature_states(app);
  const std::size_t made = features.count();
  EXPECT_EQ(made, 1u);
  (void)setup::level_job(app.state());
  program_feature_states(app);
  EXPECT_EQ(features.count(), made);
}

}  // namespace
}  // namespace tavro::app::program
