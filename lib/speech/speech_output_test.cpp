/*
 * Checks the counter copy, the fake output's call count and the language test, without starting a
 * real speech queue.
 */
#include "speech/speech_output.h"

#include <gtest/gtest.h>

#include "speech/testing/fake_speech_output.h"

namespace tavro::speech {
namespace {

TEST(SpeechCounters, AReadCopiesTheFourCountersInOrder) {
  SpeechCounters counters;
  // The four values differ, so two swapped fields would fail the comparison.
  counters.given = 4;
  counters.read = 3;
  counters.skipped = 1;
  counters.failed = 2;
  EXPECT_EQ(speech_counters_read(counters), (SpeechCounts{.given = 4, .read = 3, .skipped = 1, .failed = 2}));
}

TEST(FakeSpeechOutput, CountsThePlayAloudCalls) {
  testing::FakeSpeechOutput output;
  // Calls go through the base reference, as callers of the interface make them, and the count is
  // read from the fake.
  SpeechOutput& queue = output;
  queue.speech_output_play_aloud();
  queue.speech_output_play_aloud();
  EXPECT_EQ(output.play_aloud_calls.load(), 2u);
}

TEST(SpeaksLanguage, TheProgramsOwnVoicesByPrimarySubtagInAnyCase) {
  struct Case {
    const char* tag;
    bool speaks;
  };
  // "eng" and "k" show that the whole subtag must match, not a part of it.
  for (const Case& c : {Case{"ko-KR", true}, Case{"en-US", true}, Case{"EN", true}, Case{"es_ES", true},
                        Case{"ja", true}, Case{"zh-Hans-CN", true}, Case{"fr-FR", false}, Case{"", false},
                        Case{"eng", false}, Case{"-en", false}, Case{"k", false}}) {
    EXPECT_EQ(speaks_language(c.tag), c.speaks) << c.tag;
  }
}

}  // namespace
}  // namespace tavro::speech
