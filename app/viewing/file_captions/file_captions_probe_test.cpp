/*
 * Checks the probe at two levels. The table feeds speed_ratio into probe_estimate as plain
 * arithmetic, while ProbeCommandTest calls the "file_captions_probe" command by its name on real
 * media files, with the picked-path check in front. There the kind of recognition comes from the
 * fixture's `gpu` and the measured speed from the App's record, so a test can change either
 * between two calls.
 */
#include "viewing/file_captions/file_captions_probe.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/commands/picked_path_arg.h"
#include "core/testing/test_app.h"
#include "meeting/saved_notes/notes_folder.h"
#include "settings/record.h"
#include "viewing/file_captions/file_captions.h"
#include "viewing/file_captions/media_open.h"
#include "viewing/file_captions/testing/media_files.h"
#include "viewing/file_captions/testing/viewing_calls.h"

namespace tavro::app::viewing {
namespace {

using nlohmann::json;
using testing::error_of;
using testing::media_files;
using testing::ViewingCalls;

TEST(ProbeEstimate, FollowsTheMeasuredSpeedElseTheKindOfRecognition) {
  struct Case {
    const char* what;
    std::optional<double> seconds;
    std::optional<double> measured;
    bool gpu;
    const char* accelerator;
    std::optional<double> estimate;
  };
  // 600 s give 240 at 0.4, 900 at 1.5 and 180 at a measured 0.3, which wins over both. The short
  // file would come to 0.8 and the empty one to 0, so both show the floor of 1.
  const Case cases[] = {
      {"the graphics card on auto", 600, std::nullopt, true, "auto", 240},
      {"the graphics card through directml", 600, std::nullopt, true, "directml", 240},
      {"the processor asked for", 600, std::nullopt, true, "cpu", 900},
      {"cuda asked for", 600, std::nullopt, true, "cuda", 900},
      {"no graphics recognition", 600, std::nullopt, false, "auto", 900},
      {"a measured speed, whatever the accelerator", 600, 0.3, true, "auto", 180},
      {"a measured speed on the processor", 600, 0.3, false, "cpu", 180},
      {"never below one second", 2, std::nullopt, true, "auto", 1},
      {"an empty file", 0, std::nullopt, false, "auto", 1},
      {"no length stated", std::nullopt, std::nullopt, true, "auto", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<double> estimate = probe_estimate(c.seconds, speed_ratio(c.measured, c.gpu, c.accelerator));
    // An assertion, not an expectation: the estimate is dereferenced below, which needs both sides
    // to hold a value.
    ASSERT_EQ(estimate.has_value(), c.estimate.has_value());
    if (c.estimate) {
      EXPECT_DOUBLE_EQ(*estimate, *c.estimate);
    }
  }
}

class ProbeCommandTest : public ::testing::Test {
 protected:
  // Must come before probe(), which uses t.app.
  core::App& make(settings::Settings settings = settings::settings_default()) {
    settings.profile = "viewing";
    return t.make_with(std::move(settings));
  }
  // probe: the answer for `file`, picked in the caption window first unless `picked` is false.
  Result<json> probe(const std::filesystem::path& file, bool picked = true) {
    // The pick is remembered under the window's name, and the command accepts only paths picked
    // under "captions".
    if (picked) t.app->picked_paths().remember("captions", file);
    return calls.call(t, "file_captions_probe", {{"path", file.string()}});
  }

  app::core::testing::TestApp t;
  bool gpu = false;
  // The lambda reads `gpu` at each call, so setting it later in a test takes effect.
  ViewingCalls calls{ViewingServices{.gpu_recognition = [this](core::App&) { return gpu; }}};
};

TEST_F(ProbeCommandTest, AnswersTheLengthTheEstimateAndWhereTheSubtitlesGo) {
  settings::Settings settings = settings::settings_default();
  settings.mask_personal = true;
  core::App& app = make(settings);
  auto answer = probe(media_files() / "silence-7200.flac");  // exactly two hours passes
  ASSERT_TRUE(answer) << answer.error().message;
  // 7200 s at 1.5, as neither a measured speed nor graphics recognition is there yet.
  EXPECT_EQ(*answer, (json{{"dir", meeting::saved_notes_dir(app).string()},
                           {"estimate", 10800.0},
                           {"mask", true},
                           {"max", 7200},
                           {"seconds", 7200.0}}));

  gpu = true;
  answer = probe(media_files() / "silence-7200.flac");
  ASSERT_TRUE(answer) << answer.error().message;
  // 7200 × 0.4, now that recognition runs on the graphics card.
  EXPECT_EQ(answer->at("estimate"), 2880.0);

  file_captions(app).speed->replace(0.3);
  answer = probe(media_files() / "silence-7200.flac");
  ASSERT_TRUE(answer) << answer.error().message;
  // 7200 × 0.3: the measured speed wins although `gpu` is still true.
  EXPECT_EQ(answer->at("estimate"), 2160.0);
}

TEST_F(ProbeCommandTest, AFileWithoutAStatedLengthHasNullsBesideTheRest) {
  make();
  auto answer = probe(media_files() / "sound.mkv");
  ASSERT_TRUE(answer) << answer.error().message;
  // A missing length is an answer and not a refusal.
  EXPECT_EQ(answer->at("seconds"), nullptr);
  EXPECT_EQ(answer->at("estimate"), nullptr);
  EXPECT_EQ(answer->at("max"), 7200);
  EXPECT_EQ(answer->at("mask"), false);
  EXPECT_TRUE(answer->at("dir").is_string());
}

TEST_F(ProbeCommandTest, RefusesWithTheWordOfEachFile) {
  make();
  const std::filesystem::path media = media_files();
  struct Case {
    std::filesystem::path path;
    std::string_view word;
    bool picked = true;
  };
  // The folder itself is as unreadable as a missing file. Half a second above two hours is already
  // too long, where the first command test lets exactly 7200 pass.
  const Case cases[] = {
      {media / "missing.m4a", kUnreadable},
      {media, kUnreadable},
      {media / "text.mp4", kUnsupported},
      {media / "video.mp4", kNoAudio},
      {media / "silence-7200.5.flac", kTooLong},
      {media / "silence-huge.flac", kTooLong},
      {media / "sound.m4a", core::kNotPicked, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(error_of(probe(c.path, c.picked)), c.word);
  }
  // A path another window picked is refused as well.
  t.app->picked_paths().remember("settings", media / "sound.wav");
  // Called directly, since probe() would first pick the file for "captions" and so hide the
  // refusal.
  EXPECT_EQ(error_of(calls.call(t, "file_captions_probe", {{"path", (media / "sound.wav").string()}})),
            core::kNotPicked);
  // Nothing of the run record moved.
  EXPECT_FALSE(file_captions(*t.app).speed->copy());
  EXPECT_FALSE(file_captions_running(file_captions(*t.app)));
  EXPECT_TRUE(t.emitter.sent().empty());
}

}  // namespace
}  // namespace tavro::app::viewing
