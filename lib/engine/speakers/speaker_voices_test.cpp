// The speakers thread over the real tracker: two espeak-ng voices take turns, and the lines carry speaker
// numbers 1 and 2 in order of appearance. The tiny "angle" embedding model tells stretches apart by their
// length alone (100 frames more turn the embedding by a right angle), so each voice's lines are fitted to a
// length of its own: 1.6 s for the first voice, 2.6 s for the second (a new voice needs 1.5 s).
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/speakers/speaker_thread.h"
#include "test_paths.h"
#include "vad/testing/speech.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

#ifdef TAVRO_SPEAKER_MODELS

Result<std::vector<float>> fitted_speech(const std::string& text, const std::string& voice, double seconds) {
  auto samples = vad::testing::spoken_samples(text, {.lead_s = 0.0, .tail_s = 0.0, .voice = voice});
  if (!samples) return samples;
  samples->resize(static_cast<std::size_t>(seconds * 16000.0), 0.0f);
  return samples;
}

TEST(SpeakerVoices, TwoAlternatingVoicesAreNumberedInOrderOfAppearance) {
  struct Turn {
    const char* voice;
    const char* text;
    double seconds;
  };
  const std::vector<Turn> turns = {
      {"en-us", "Good morning to you.", 1.6}, {"en-gb-scotland", "Shall we look at the plan today?", 2.6},
      {"en-us", "Yes, please do.", 1.6},      {"en-gb-scotland", "The first part is the budget for May.", 2.6},
      {"en-us", "That sounds fine.", 1.6},    {"en-gb-scotland", "Then we move on to the hiring plan.", 2.6},
  };

  auto [requests_tx, requests_rx] = base::unbounded_channel<SpeakerRequest>();
  auto [updates_tx, updates_rx] = base::unbounded_channel<SpeakerUpdate>();
  std::uint64_t id = 1;
  for (const auto& turn : turns) {
    auto samples = fitted_speech(turn.text, turn.voice, turn.seconds);
    if (!samples) GTEST_SKIP() << samples.error().message;
    ASSERT_TRUE(requests_tx.send(SpeakerRequest{SpeakerRequest::LineAudio{.line_id = id++, .samples = *samples}}));
  }
  requests_tx.reset();

  std::vector<std::string> notices;
  SpeakerThread thread;
  thread.speaker_thread_main(SpeakerThreadInputs{
      .settings = {.model = std::string(TAVRO_SPEAKER_MODELS) + "/angle.onnx", .voices = true, .names = true},
      .requests = std::move(requests_rx),
      .updates = std::move(updates_tx),
      .slot = std::make_shared<SpeakerSlot>(),
      .stop = make_flag(false),
      .speakers_unavailable = [&](std::string_view reason) { notices.emplace_back(reason); }});
  EXPECT_THAT(notices, ::testing::IsEmpty());

  std::vector<SpeakerUpdate> updates;
  while (auto next = updates_rx.try_recv()) updates.push_back(std::move(*next));
  ASSERT_EQ(updates.size(), turns.size());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(updates[i].current, std::nullopt) << "line " << i + 1;
  // Both voices qualify with the second voice's second line: numbering starts, in order of first lines.
  EXPECT_THAT(updates[3].current, Optional(2u));
  EXPECT_EQ(updates[3].lines, (std::vector<Event::LineSpeaker>{{1, 1}, {2, 2}, {3, 1}}));
  EXPECT_THAT(updates[4].current, Optional(1u));
  EXPECT_THAT(updates[5].current, Optional(2u));
  EXPECT_THAT(updates[4].lines, ::testing::IsEmpty());
  EXPECT_THAT(updates[5].lines, ::testing::IsEmpty());
}

#endif

}  // namespace
}  // namespace tavro::engine
