// The other side's records: placements equal as paths, the verdict texts, and fingerprints that tell apart
// audio whose length and end samples agree.
#include "engine/other_side/records.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/models/placeholders.h"
#include "engine/other_side/fingerprint.h"

namespace tavro::engine {
namespace {

TEST(CheckPlacement, FoldersAreComparedAsPathsAndEveryOtherFieldExactly) {
  const CheckPlacement a{.folder = "/models//whisper", .flag = 1, .language = "ko", .accelerator = runtime::Cpu{}};
  // Starts equal to the first except for the doubled slash; each step below then changes one field
  // and puts it back, so every inequality has a single cause.
  CheckPlacement b{.folder = "/models/whisper", .flag = 1, .language = "ko", .accelerator = runtime::Cpu{}};
  EXPECT_EQ(a, b);
  b.encoder = runtime::Cuda{};
  EXPECT_NE(a, b);
  b.encoder.reset();
  b.flag = 2;
  EXPECT_NE(a, b);
  b.flag = 1;
  // A shared beginning is not enough: whisper and whisper-small are different path components.
  b.folder = "/models/whisper-small";
  EXPECT_NE(a, b);
}

TEST(CheckPlacement, TheKeptSlotKeepsAModelUnderItsPlacement) {
  base::ManualClock clock;
  KeptSlot store(clock);
  const CheckPlacement placed{.folder = "/models//whisper", .flag = 1, .language = "ko", .accelerator = runtime::Cpu{}};
  // Stored under the spelling with the doubled slash, while the last lookup uses a single one.
  store.spawn_kept_thread(placement_key(placed), std::make_unique<GoneRecognizer>(), std::nullopt);
  CheckPlacement other = placed;
  other.encoder = runtime::Cuda{};
  // Asking leaves the model in the slot, which the successful take at the end relies on.
  EXPECT_FALSE(store.kept_has_matching(placement_key(other)));
  other = placed;
  other.flag = 0;
  EXPECT_FALSE(store.kept_has_matching(placement_key(other)));
  other = placed;
  other.folder = "/models/whisper";
  // Taking comes last, since it hands the model out of the store.
  EXPECT_NE(store.kept_take_matching(placement_key(other)), nullptr);
}

TEST(CheckVerdict, EachTagHasItsText) {
  struct Case {
    CheckVerdict verdict;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{CheckVerdict::kUnscored, 0}, "the cloud's words (the device's words unscored)"},
      {{CheckVerdict::kUnsure, -0.31f}, "the cloud's words (the device unsure at -0.31)"},
      {{CheckVerdict::kSureOther, -0.3f}, "the device's words (sure at -0.30)"},
      {{CheckVerdict::kSame, 0}, "the cloud's words (the device heard the same)"},
      {{CheckVerdict::kNothing, 0}, "the cloud's words (the device heard nothing)"},
      {{CheckVerdict::kFailed, 0}, "the cloud's words (the device's pass failed)"},
      {{CheckVerdict::kNoCheck, 0}, "the cloud's words (no check runs for it here)"},
  };
  // The tag is printed on failure, as the loop alone would not show which case broke.
  for (const Case& c : cases) EXPECT_EQ(c.verdict.display(), c.text) << c.verdict.tag;
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_TRUE((CheckVerdict{CheckVerdict::kSureOther, 0}.keeps_device_words()));
  EXPECT_FALSE((CheckVerdict{CheckVerdict::kSame, 0}.keeps_device_words()));
}

TEST(AudioFingerprint, DifferentAudioOfOneLengthWithTheSameEndsDiffers) {
  // Two sentences padded with zeros to one length: same count, same first, middle and last sample.
  std::vector<float> one(304000, 0.0f);
  std::vector<float> two(304000, 0.0f);
  // The only difference is whether sample 10 or 11 is set, so a fingerprint made from the length
  // and a few fixed positions would take both for the same audio.
  one[10] = 0.25f;
  two[11] = 0.25f;
  EXPECT_NE(audio_fingerprint(one), audio_fingerprint(two));
  // A copy in another buffer must match, so the fingerprint depends on the samples and not on
  // their address.
  EXPECT_EQ(audio_fingerprint(one), audio_fingerprint(std::vector<float>(one)));
  // Bits, not values: -0.0 is not 0.0, and a NaN is the same audio as itself.
  EXPECT_NE(audio_fingerprint(std::vector<float>{0.0f}), audio_fingerprint(std::vector<float>{-0.0f}));
  const std::vector<float> nan{std::numeric_limits<float>::quiet_NaN()};
  // NaN never equals itself as a float, so this holds only if the samples are not compared as
  // values.
  EXPECT_EQ(audio_fingerprint(nan), audio_fingerprint(nan));
  EXPECT_EQ(audio_fingerprint({}).count, 0u);
  // All samples are zero in both, so only the length can tell them apart.
  EXPECT_NE(audio_fingerprint(std::vector<float>(2, 0.0f)), audio_fingerprint(std::vector<float>(3, 0.0f)));
}

}  // namespace
}  // namespace tavro::engine
