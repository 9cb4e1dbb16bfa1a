#include "program/program_feature_states.h"

#include <gtest/gtest.h>

#include "assist/camera/camera_state.h"
#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "meeting/record/meeting_record.h"
#include "settings/record.h"
#include "setup/level_job.h"
#include "sharing/common/sharing_slots.h"
#include "viewing/file_captions/file_captions.h"
#include "viewing/subtitles/subtitle_keeping.h"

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
  EXPECT_EQ(made, 12u);
  (void)setup::level_job(app.state());
  (void)meeting::meeting_notes(app);
  (void)viewing::live_subtitles(app);
  (void)viewing::file_captions(app);
  (void)sharing::nearby_slot(app.state());
  (void)assist::camera_state(app.state());
  program_feature_states(app);
  EXPECT_EQ(features.count(), made);
}

}  // namespace
}  // namespace tavro::app::program
