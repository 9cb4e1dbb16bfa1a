#include "engine_host/lang_unsure.h"

#include <gtest/gtest.h>

namespace tavro::app::engine_host {
namespace {

using engine::Event;

Event unsure_line(std::uint64_t id, std::optional<std::uint32_t> speaker) {
  return Event{Event::Line{.id = id, .speaker = speaker}};
}

// marked: whether lang_unsure_mark marks the line's payload.
bool marked(UnsureLanguage& unsure, std::uint64_t id, std::optional<std::uint32_t> speaker) {
  nlohmann::json payload = {{"kind", "line"}, {"id", id}};
  lang_unsure_mark(unsure, unsure_line(id, speaker), payload);
  return payload.value("lang_unsure", false);
}

void heard(UnsureLanguage& unsure, std::uint64_t id, double from, bool mark = true) {
  lang_unsure_heard(unsure, Event::Heard{.id = id, .from = from, .to = from + 2, .mark = mark});
}

TEST(LangUnsure, OnlyLinesHeardWithAnUnsureLanguageAreMarked) {
  UnsureLanguage unsure;
  heard(unsure, 1, 10, /*mark=*/false);
  heard(unsure, 2, 20);
  EXPECT_FALSE(marked(unsure, 1, 1));
  EXPECT_TRUE(marked(unsure, 2, 1));
  EXPECT_FALSE(marked(unsure, 3, 1));  // never heard
}

TEST(LangUnsure, ASpeakerIsMarkedAtMostOnceInEvery180Seconds) {
  UnsureLanguage unsure;
  heard(unsure, 1, 0);
  heard(unsure, 2, 100);
  heard(unsure, 3, 200);
  heard(unsure, 4, 150);
  EXPECT_TRUE(marked(unsure, 1, 7));
  EXPECT_FALSE(marked(unsure, 2, 7));  // 100 s after the mark
  EXPECT_TRUE(marked(unsure, 4, 8));   // another speaker
  EXPECT_TRUE(marked(unsure, 3, 7));   // 200 s after the mark
  EXPECT_FALSE(marked(unsure, 2, 7));  // taken out: not a candidate any more
}

TEST(LangUnsure, AnUnknownSpeakerIsOneSpeakerOfItsOwn) {
  UnsureLanguage unsure;
  heard(unsure, 1, 0);
  heard(unsure, 2, 10);
  heard(unsure, 3, 20);
  EXPECT_TRUE(marked(unsure, 1, std::nullopt));
  EXPECT_FALSE(marked(unsure, 2, std::nullopt));
  EXPECT_TRUE(marked(unsure, 3, 0));
}

TEST(LangUnsure, AMarkedLineIsMarkedAgainEvenWithinTheQuietTime) {
  UnsureLanguage unsure;
  heard(unsure, 1, 0);
  heard(unsure, 2, 50);
  EXPECT_TRUE(marked(unsure, 1, 3));
  EXPECT_FALSE(marked(unsure, 2, 3));
  EXPECT_TRUE(marked(unsure, 1, 3));  // its refined version
}

TEST(LangUnsure, TheRingsKeepTheNewest32) {
  UnsureLanguage unsure;
  for (std::uint64_t id = 1; id <= 33; ++id) heard(unsure, id, 1000.0 * static_cast<double>(id));
  EXPECT_EQ(unsure.candidates.size(), kUnsureRing);
  EXPECT_FALSE(marked(unsure, 1, 1));  // pushed out by the 33rd
  for (std::uint64_t id = 2; id <= 33; ++id) EXPECT_TRUE(marked(unsure, id, 1)) << id;
  heard(unsure, 34, 40000);
  EXPECT_TRUE(marked(unsure, 34, 1));  // the 33rd mark pushes the oldest marked line out
  EXPECT_EQ(unsure.marked.size(), kUnsureRing);
  EXPECT_FALSE(marked(unsure, 2, 1));
  EXPECT_TRUE(marked(unsure, 3, 1));
}

TEST(LangUnsure, OtherEventsAreLeftAlone) {
  UnsureLanguage unsure;
  heard(unsure, 1, 0);
  nlohmann::json payload = {{"kind", "draft"}, {"id", 1}};
  lang_unsure_mark(unsure, Event{Event::Draft{.id = 1}}, payload);
  EXPECT_FALSE(payload.contains("lang_unsure"));
  EXPECT_TRUE(marked(unsure, 1, 1));  // still a candidate
}

}  // namespace
}  // namespace tavro::app::engine_host
