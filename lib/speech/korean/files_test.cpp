/*
 * Fills a temporary folder with one-byte files and checks that being installed does not depend on
 * the cached predictor, while being usable does.
 */
#include "speech/korean/files.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::speech {
namespace {

TEST(KoreanVoiceFilesTest, InstalledNeedsEveryFileButTheCachedPredictor) {
  base::testing::TempFolder folder;
  for (std::string_view name : kKoreanVoiceFiles) folder.write(std::string(name), "x");
  EXPECT_TRUE(korean_voice_installed(folder.path()));
  EXPECT_FALSE(korean_voice_usable(folder.path()));
  folder.write(std::string(kCachedCodePredictorFile), "x");
  EXPECT_TRUE(korean_voice_usable(folder.path()));
  for (std::string_view name : kKoreanVoiceFiles) {
    // Moving one file aside and back per pass leaves exactly one name missing, and a failure
    // prints which.
    std::filesystem::rename(folder / name, folder / "aside");
    EXPECT_FALSE(korean_voice_installed(folder.path())) << name;
    std::filesystem::rename(folder / "aside", folder / name);
  }
  EXPECT_FALSE(voice_gpu_capable());
}

}  // namespace
}  // namespace tavro::speech
