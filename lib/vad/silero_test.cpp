#include "vad/silero.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_paths.h"
#include "vad/normalize.h"
#include "vad/testing/speech.h"
#include "vad/units.h"
#include "vad/voice_detector.h"

namespace tavro::vad {
namespace {

// The embedded model is the set-up's model (2,327,524 bytes) with its 16 kHz graph alone: over speech, silence
// and noise it gives the probabilities, states and contexts the whole model gives.
TEST(SileroModel, TheEmbeddedModelAnswersAsTheSetUpsModel) {
  std::ifstream in(TAVRO_SILERO_MODEL, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(file.size(), 2327524u);
  EXPECT_LT(silero_model_bytes().size(), file.size());
  auto whole = SileroModel::create(file);
  auto embedded = SileroModel::create();
  ASSERT_TRUE(whole) << whole.error().message;
  ASSERT_TRUE(embedded) << embedded.error().message;
  auto speech = testing::spoken_samples("Good morning, the meeting starts at nine.", {});
  ASSERT_TRUE(speech) << speech.error().message;
  std::vector<float> frames = *speech;
  frames.resize(frames.size() / kFrameSamples * kFrameSamples);
  frames.insert(frames.end(), 20 * kFrameSamples, 0.0f);  // silence
  for (std::size_t i = 0; i < 20 * kFrameSamples; ++i)
    frames.push_back(0.2f * std::sin(0.37f * i) * std::sin(1.3e-3f * i));
  std::size_t speech_frames = 0;
  LoudnessNormalizer normalizer;  // the frames as the detector hands them over
  for (std::size_t at = 0; at < frames.size(); at += kFrameSamples) {
    const std::span<float> frame(frames.data() + at, kFrameSamples);
    loudness_normalize(normalizer, frame, frame);
    auto expected = (*whole)->score(frame);
    auto got = (*embedded)->score(frame);
    ASSERT_TRUE(expected && got) << at;
    EXPECT_NEAR(*got, *expected, 1e-6f) << "frame " << at / kFrameSamples;
    speech_frames += *expected >= 0.5f ? 1 : 0;
    for (std::size_t k = 0; k < kSileroState; ++k) {
      ASSERT_NEAR((*embedded)->state()[k], (*whole)->state()[k], 1e-5f) << "frame " << at / kFrameSamples;
    }
    EXPECT_TRUE(std::ranges::equal((*embedded)->context(), (*whole)->context()));
  }
  EXPECT_GT(speech_frames, 10u);  // the comparison went through speech, not only quiet
}

TEST(SileroModel, StepCarriesStateAndContextAndResetClearsThem) {
  auto model = SileroModel::create();
  ASSERT_TRUE(model) << model.error().message;
  SileroModel& silero = **model;
  EXPECT_TRUE(std::all_of(silero.state().begin(), silero.state().end(), [](float v) { return v == 0.0f; }));

  std::vector<float> frame(kFrameSamples);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
  auto p = silero_step(silero, frame);
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_GE(*p, 0.0f);
  EXPECT_LE(*p, 1.0f);
  EXPECT_TRUE(std::any_of(silero.state().begin(), silero.state().end(), [](float v) { return v != 0.0f; }));
  EXPECT_TRUE(std::equal(silero.context().begin(), silero.context().end(), frame.end() - kSileroContext));

  silero.reset();
  EXPECT_TRUE(std::all_of(silero.state().begin(), silero.state().end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(std::all_of(silero.context().begin(), silero.context().end(), [](float v) { return v == 0.0f; }));
  // The same frame from the same zero state gives the same probability.
  auto again = silero_step(silero, frame);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *p);
}

// A frame written into the model's own input room answers as the same frame handed over from elsewhere, step after
// step: the same probability, state and context.
TEST(SileroModel, AFrameInItsInputRoomScoresAsACopiedOne) {
  auto copied = SileroModel::create();
  auto in_place = SileroModel::create();
  ASSERT_TRUE(copied && in_place);
  const std::span<float> room = (*in_place)->input_room();
  ASSERT_EQ(room.size(), kFrameSamples);
  std::vector<float> frame(kFrameSamples);
  for (int step = 0; step < 6; ++step) {
    for (std::size_t i = 0; i < frame.size(); ++i)
      frame[i] = 0.4f * std::sin(0.03f * static_cast<float>(i + 97 * step));
    std::copy(frame.begin(), frame.end(), room.begin());
    auto expected = silero_step(**copied, frame);
    auto got = silero_step(**in_place, room);
    ASSERT_TRUE(expected && got) << step;
    EXPECT_EQ(*got, *expected) << step;
    EXPECT_TRUE(std::ranges::equal((*in_place)->state(), (*copied)->state())) << step;
    EXPECT_TRUE(std::ranges::equal((*in_place)->context(), (*copied)->context())) << step;
    EXPECT_TRUE(std::equal(room.begin(), room.end(), frame.begin())) << "the frame stays as written";
  }
  EXPECT_EQ((*in_place)->input_room().data(), room.data()) << "the room stays where it is";
}

TEST(SileroModel, RefusesOtherFrameSizesWithoutTouchingItsState) {
  auto model = SileroModel::create();
  ASSERT_TRUE(model);
  std::vector<float> frame(kFrameSamples, 0.1f);
  ASSERT_TRUE(silero_step(**model, frame));
  const std::vector<float> state((*model)->state().begin(), (*model)->state().end());
  std::vector<float> wrong(kFrameSamples + 1, 0.5f);
  EXPECT_EQ(silero_step(**model, wrong).error(),
            (Error{ErrorKind::InvalidInput, "Silero takes frames of 512 samples"}));
  EXPECT_TRUE(std::equal(state.begin(), state.end(), (*model)->state().begin()));
}

// The detector normalises each frame into the model's own input: it answers as the model over frames normalised
// apart, and its utterance holds those normalised frames, read back after the model ran.
TEST(VoiceDetectorOnSpeech, ScoresAndKeepsTheFramesItNormalisesIntoTheModel) {
  auto audio = testing::spoken_samples("Good evening", {.lead_s = 0.5, .tail_s = 1.5});
  ASSERT_TRUE(audio) << audio.error().message;
  std::vector<float> samples = std::move(*audio);
  samples.resize(samples.size() / kFrameSamples * kFrameSamples);
  auto detector = voice_detector_new(VadConfig{}, 1000, 12000);
  auto model = SileroModel::create();
  ASSERT_TRUE(detector && model);
  LoudnessNormalizer normalizer;
  std::vector<float> normalised(samples.size());
  std::optional<Utterance> utterance;
  for (std::size_t at = 0; at < samples.size(); at += kFrameSamples) {
    const auto frame = std::span(samples).subspan(at, kFrameSamples);
    const auto apart = std::span(normalised).subspan(at, kFrameSamples);
    loudness_normalize(normalizer, frame, apart);
    auto expected = (*model)->score(apart);
    auto step = voice_detector_push(*detector, frame);
    ASSERT_TRUE(expected && step) << at;
    ASSERT_EQ(step->probability, *expected) << "frame " << at / kFrameSamples;
    if (step->utterance) utterance = std::move(step->utterance);
  }
  ASSERT_TRUE(utterance);
  ASSERT_LE(utterance->start + utterance->samples.size(), normalised.size());
  EXPECT_TRUE(std::equal(utterance->samples.begin(), utterance->samples.end(),
                         normalised.begin() + static_cast<std::ptrdiff_t>(utterance->start)));
}

// The real model on real (synthesised) speech with silence around it.
TEST(VoiceDetectorOnSpeech, OneStartOneEndOneUtteranceFromTheLeadIn) {
  auto audio = testing::spoken_samples("The quick brown fox jumps over the lazy dog", {.lead_s = 1.0, .tail_s = 2.5});
  ASSERT_TRUE(audio) << audio.error().message;
  std::vector<float> samples = std::move(*audio);
  samples.resize((samples.size() + kFrameSamples - 1) / kFrameSamples * kFrameSamples, 0.0f);
  const std::size_t onset = testing::speech_onset(samples);
  ASSERT_GT(onset, 15000u);  // a second of silence, give or take espeak's own

  auto detector = voice_detector_new(VadConfig{}, 1000, 12000);
  ASSERT_TRUE(detector) << detector.error().message;
  std::vector<VadStep> events;
  std::vector<Utterance> utterances;
  for (std::size_t at = 0; at < samples.size(); at += kFrameSamples) {
    auto step = voice_detector_push(*detector, std::span(samples).subspan(at, kFrameSamples));
    ASSERT_TRUE(step) << step.error().message;
    if (step->event != VadEvent::None) events.push_back(*step);
    if (step->utterance) utterances.push_back(std::move(*step->utterance));
  }

  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, VadEvent::Start);
  EXPECT_EQ(events[1].event, VadEvent::End);
  ASSERT_EQ(utterances.size(), 1u);
  const Utterance& u = utterances[0];
  // The utterance opens with the 96 ms lead-in before the frame that started it, which lies at most two frames
  // after the onset.
  EXPECT_LE(u.start, onset);
  EXPECT_LE(onset - u.start, kLeadInSamples + 2 * kFrameSamples) << "onset " << onset << " start " << u.start;
  EXPECT_LE(events[0].position, onset);
  EXPECT_GT(events[1].position, onset + 16000);  // the sentence lasts more than a second
  EXPECT_GE(u.start + u.samples.size(), events[1].position);
}

}  // namespace
}  // namespace tavro::vad
