#include "speech/speech_output.h"

#include <gtest/gtest.h>

#include "speech/testing/fake_speech_output.h"

namespace tavro::speech {
namespace {

TEST(SpeechCounters, AReadCopiesTheFourCountersInOrder) {
  SpeechCounters counters;
  counters.given = 4;
  counters.read = 3;
  counters.skipped = 1;
  counters.failed = 2;
  EXPECT_EQ(speech_counters_read(counters), (SpeechCounts{.given = 4, .read = 3, .skipped = 1, .failed = 2}));
}

TEST(FakeSpeechOutput, CountsThePlayAloudCalls) {
  testing::FakeSpeechOutput output;
  SpeechOutput& engine = output;
  engine.speech_output_play_aloud();
  engine.speech_output_play_aloud();
  EXPECT_EQ(output.play_aloud_calls.load(), 2u);
}

}  // namespace
}  // namespace tavro::speech
