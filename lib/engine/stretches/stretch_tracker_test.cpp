#include "engine/stretches/stretch_tracker.h"

#include <thread>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace tavro::engine {
namespace {

std::vector<asr::TimedWord> words(const char* text) { return {{.text = text, .start = 0.1f}}; }

// tried: a tracker whose pause began at 1000 and whose early recognition covered (start, length).
StretchTracker tried(std::uint64_t start, std::uint64_t length) {
  StretchTracker tracker;
  stretch_track(tracker, StretchChange::SpeechEnd, 1000);
  tracker.open = false;
  tracker.partial_tried = true;
  tracker.partial_start = start;
  tracker.partial_length = length;
  stretch_keep_partial(tracker, "hello", words(" hello"));
  return tracker;
}

TEST(StretchTracker, TheEarlyResultStandsForTheStretchOnlyWhenItFitsInsideIt) {
  struct Case {
    const char* name;
    std::uint64_t early_length;
    std::uint64_t stretch_start;
    std::uint64_t stretch_length;
    bool allowed;
    bool reused;
    std::uint64_t length_after;
  };
  const Case cases[] = {
      {"longer than the stretch", 48'000, 0, 40'000, true, false, 40'000},
      {"shorter: the stretch shrinks to it", 40'000, 0, 48'000, true, true, 40'000},
      {"another start", 40'000, 512, 48'000, true, false, 48'000},
      {"not allowed", 40'000, 0, 48'000, false, false, 48'000},
      {"empty span", 0, 0, 48'000, true, false, 48'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StretchTracker tracker = tried(0, c.early_length);
    StretchSpan span{.start = c.stretch_start, .length = c.stretch_length};
    EXPECT_EQ(stretch_close(tracker, span, c.allowed), c.reused);
    EXPECT_EQ(span.length, c.length_after);
    EXPECT_FALSE(tracker.partial_tried);
    EXPECT_FALSE(tracker.kept);
    auto early = stretch_reuse_partial(tracker, span.start, span.length, std::nullopt);
    EXPECT_EQ(early.has_value(), c.reused);
    if (early) {
      EXPECT_EQ(early->text, "hello");
    }
  }
}

TEST(StretchTracker, AReuseWithAnotherTextGivesNothingAndUsesTheResultUp) {
  StretchTracker tracker = tried(0, 40'000);
  StretchSpan span{.start = 0, .length = 48'000};
  ASSERT_TRUE(stretch_close(tracker, span, true));
  EXPECT_FALSE(stretch_reuse_partial(tracker, 0, 40'000, std::string_view("hullo")));
  EXPECT_FALSE(stretch_reuse_partial(tracker, 0, 40'000, std::string_view("hello"))) << "gone after one ask";
}

TEST(StretchTracker, SpeechThatResumesVoidsTheEarlyResult) {
  StretchTracker tracker = tried(0, 4'000);
  EXPECT_TRUE(stretch_track(tracker, StretchChange::SpeechStart, 5'000));
  EXPECT_FALSE(tracker.kept);
  EXPECT_FALSE(tracker.open);
  EXPECT_FALSE(stretch_track(tracker, StretchChange::SpeechStart, 6'000)) << "nothing tried since";
  EXPECT_FALSE(stretch_track(tracker, StretchChange::None, 7'000));

  StretchTracker untried;
  stretch_keep_partial(untried, "hello", words(" hello"));
  EXPECT_FALSE(untried.kept) << "without a tried recognition nothing is kept";
}

}  // namespace
}  // namespace tavro::engine
