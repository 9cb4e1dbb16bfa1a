/*
 * Pins the texts and error kinds of the two placeholder recognizers, the defaults they inherit for
 * everything else, and the inherited warm-up as seen through a fake recognizer. Calls go through
 * the base interface, as a holder of a recognizer would make them.
 */
#include "engine/models/placeholders.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

TEST(Placeholders, StoppedFailsEveryRecognitionWithAPlainMessage) {
  std::unique_ptr<asr::Recognizer> stopped = std::make_unique<StoppedRecognizer>();
  const std::vector<float> samples(512, 0.0f);
  EXPECT_EQ(stopped->describe(), "Stopped");
  EXPECT_EQ(stopped->transcribe(samples).error().display(), "the recognizer stopped");
  EXPECT_EQ(stopped->warm_up().error().display(), "the recognizer stopped");
  EXPECT_EQ(stopped->transcribe_stretch(0, samples, true).error().display(), "the recognizer stopped");
}

TEST(Placeholders, GoneFailsWithAModelError) {
  std::unique_ptr<asr::Recognizer> gone = std::make_unique<GoneRecognizer>();
  const std::vector<float> samples(512, 0.0f);
  EXPECT_EQ(gone->describe(), "Gone");
  auto words = gone->transcribe(samples);
  ASSERT_FALSE(words);
  EXPECT_EQ(words.error().kind, asr::AsrError::Kind::Model);
  EXPECT_EQ(words.error().display(), "unexpected model: the recognizer was given back");
  // GoneRecognizer does not override set_language, so this is the interface's own refusal and not
  // the "given back" text.
  EXPECT_EQ(gone->set_language("ko").error().display(), "unexpected model: cannot switch to ko");
}

TEST(Placeholders, EverythingElseAnswersWithTheDefaults) {
  StoppedRecognizer stopped;
  GoneRecognizer gone;
  // The casts give both pointers one type, which the braced list needs.
  for (asr::Recognizer* placeholder : {static_cast<asr::Recognizer*>(&stopped), static_cast<asr::Recognizer*>(&gone)}) {
    const std::vector<float> samples(512, 0.0f);
    auto language = placeholder->detect_language(samples);
    ASSERT_TRUE(language);
    // The call succeeds but holds no language: "none detected" is a result here, not an error.
    EXPECT_FALSE(*language);
    EXPECT_EQ(placeholder->speed(), asr::DeviceSpeed::RealTime);
    EXPECT_FALSE(placeholder->has_context());
    EXPECT_FALSE(placeholder->is_streaming());
    EXPECT_FALSE(placeholder->in_process());
    EXPECT_FALSE(placeholder->heard_language());
    EXPECT_FALSE(placeholder->cut_point(0, 100, false));
    // These return nothing to check; the placeholder only has to accept them.
    placeholder->stream_push(0, samples);
    placeholder->set_terms({});
    placeholder->clear();
  }
}

// Parakeet warms up with the recogniser's own warm-up, which the loader runs after each load.
TEST(ParakeetWarmUp, TranscribesOneSecondOfSilenceAndPassesItsErrorOn) {
  testing::FakeRecognizer recognizer("Parakeet", nullptr);
  recognizer.words = {{.text = " hm", .start = 0.1f}};
  EXPECT_TRUE(recognizer.warm_up());
  // One second at 16 kHz is 16000 samples.
  EXPECT_EQ(recognizer.transcribed_samples, 16000u);
  // Set after a successful warm-up, so the same recognizer shows that a later error is passed on
  // unchanged.
  recognizer.error = asr::AsrError::inference("out of memory");
  auto warmed = recognizer.warm_up();
  ASSERT_FALSE(warmed);
  EXPECT_EQ(warmed.error(), asr::AsrError::inference("out of memory"));
}

}  // namespace
}  // namespace tavro::engine
