/*
 * Checks how recent lines are filed, found, reworked and sent again. Tests put lines into the main
 * or side queue of a RetranslateShared with remember_line, pass a changed copy with the same id to
 * retranslate_job, then compare the stored line with the events an EventTap received. GoogleTest
 * builds the fixture anew for each test, so queues start empty; table tests that need this per row
 * make their own RetranslateShared.
 */
#include "engine/lines/recent_lines.h"

#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The two different languages make remember_line file this under main. An empty source becomes
// "line N", so tests that need a blank line build the Event::Line directly.
Event::Line translated(std::uint64_t id, std::string source = "") {
  if (source.empty()) source = "line " + std::to_string(id);
  return Event::Line{.id = id, .source = source, .target = "줄 " + std::to_string(id), .pair = {"en", "ko"}};
}

Event::Line heard(std::uint64_t id, std::string source = "") {
  if (source.empty()) source = "line " + std::to_string(id);
  return Event::Line{.id = id, .source = source, .target = source, .pair = {"en", "en"}};
}

// Copies the ids under the queue's mutex, front of the queue first. It takes the lock itself, so
// call it without holding that mutex.
std::vector<std::uint64_t> ids_of(RecentLineQueue& queue) {
  std::lock_guard lock(queue.mutex);
  std::vector<std::uint64_t> ids;
  for (const Event::Line& line : queue.lines) ids.push_back(line.id);
  return ids;
}

std::vector<Event::Line> lines_sent(testing::EventTap& tap) {
  std::vector<Event::Line> lines;
  for (const Event& event : tap.sent()) lines.push_back(std::get<Event::Line>(event.value));
  return lines;
}

class RecentLinesTest : public ::testing::Test {
 protected:
  RetranslateShared shared_ = retranslate_shared_new({}, false);
  testing::EventTap tap_;
};

TEST_F(RecentLinesTest, EachLineGoesToTheQueueOfItsKindAndBlankTextsNowhere) {
  struct Case {
    const char* what;
    Event::Line line;
    bool side;  // filed with remember_side_line
    std::vector<std::uint64_t> main;
    std::vector<std::uint64_t> side_ids;
  };
  // The last row holds an ideographic space (U+3000), so a blank check that knew ASCII white space
  // alone would file the line and fail here.
  const std::vector<Case> cases = {
      {"translated", translated(1), false, {1}, {}},
      {"same language", heard(2), false, {}, {2}},
      {"filed apart", translated(3), true, {}, {3}},
      {"empty source", Event::Line{.id = 4, .pair = {"en", "ko"}}, false, {}, {}},
      {"white space only", Event::Line{.id = 5, .source = " \u3000\t", .pair = {"en", "ko"}}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetranslateShared shared = retranslate_shared_new({}, false);
    if (c.side) {
      remember_side_line(shared, c.line);
    } else {
      remember_line(shared, c.line);
    }
    EXPECT_EQ(ids_of(*shared.main), c.main);
    EXPECT_EQ(ids_of(*shared.side), c.side_ids);
  }
}

TEST_F(RecentLinesTest, TheHundredAndFirstFilingDropsTheOldestOfThatQueueOnly) {
  // The oldest filing of all, but in the side queue: it must outlive the trimming of main, which
  // the lookup of 1000 checks at the end.
  remember_line(shared_, heard(1000));
  for (std::uint64_t id = 1; id <= kRecentLinesKept + 1; ++id) remember_line(shared_, translated(id));
  EXPECT_EQ(ids_of(*shared_.main).size(), kRecentLinesKept);
  EXPECT_FALSE(find_main_line(shared_, 1));
  EXPECT_FALSE(find_line(shared_, 1));
  EXPECT_TRUE(find_main_line(shared_, 2));
  EXPECT_TRUE(find_line(shared_, 1000));
}

TEST_F(RecentLinesTest, LookupsCopyAndFindLineAlsoSearchesSideLines) {
  remember_line(shared_, translated(1));
  remember_line(shared_, heard(2));
  auto main = find_main_line(shared_, 1);
  ASSERT_TRUE(main);
  main->target = "changed";
  EXPECT_EQ(find_main_line(shared_, 1)->target, "줄 1");
  EXPECT_FALSE(find_main_line(shared_, 2));
  ASSERT_TRUE(find_line(shared_, 2));
  EXPECT_EQ(find_line(shared_, 2)->source, "line 2");
  EXPECT_FALSE(find_line(shared_, 3));
}

TEST_F(RecentLinesTest, TheContextIsTheTwoLatestEarlierMainSources) {
  remember_line(shared_, translated(1, "first"));
  remember_line(shared_, heard(2, "aside"));
  remember_line(shared_, translated(3, "second"));
  remember_line(shared_, translated(7, "later"));
  remember_line(shared_, translated(5, "third"));  // filed after a greater id: skipped for 5, not a stop
  struct Case {
    std::uint64_t id;
    std::string context;
  };
  const std::vector<Case> cases = {
      {1, ""}, {2, "first"}, {3, "first"}, {4, "first second"}, {6, "second third"}, {8, "later third"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_context(shared_, c.id), c.context) << c.id;
}

TEST_F(RecentLinesTest, AReworkReplacesItsLineInPlaceAndIsSent) {
  remember_line(shared_, translated(1));
  remember_line(shared_, translated(2));
  Event::Line better = translated(1);
  better.target = "더 나은 줄";
  better.via = LineVia::Retranslated;
  EXPECT_TRUE(retranslate_job(shared_, better, tap_.events));
  // The order 1, 2 shows that the line kept its place; removing and appending it would give 2, 1.
  EXPECT_THAT(ids_of(*shared_.main), ElementsAre(1, 2));
  EXPECT_EQ(find_main_line(shared_, 1)->target, "더 나은 줄");
  const std::vector<Event::Line> sent = lines_sent(tap_);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], better);
}

TEST_F(RecentLinesTest, ARefinedLineNeverReplacesARetranslatedOne) {
  struct Case {
    const char* what;
    std::optional<LineVia> stored;
    std::optional<LineVia> rework;
    bool replaced;
  };
  // Refined over Retranslated is the one refused pairing. A second retranslation still replaces
  // the first, so a retranslated line is not frozen.
  const std::vector<Case> cases = {
      {"refined over retranslated", LineVia::Retranslated, LineVia::Refined, false},
      {"retranslated over refined", LineVia::Refined, LineVia::Retranslated, true},
      {"refined over the device's", std::nullopt, LineVia::Refined, true},
      {"retranslated again", LineVia::Retranslated, LineVia::Retranslated, true},
  };
  for (const bool side : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (side ? " (side line)" : " (main line)"));
      RetranslateShared shared = retranslate_shared_new({}, false);
      testing::EventTap tap;
      Event::Line shown = side ? heard(1) : translated(1);
      shown.via = c.stored;
      remember_line(shared, shown);
      Event::Line rework = shown;
      rework.target = "new";
      rework.via = c.rework;
      // True even for a refused rework: the result tells the caller whether to go on, not whether
      // the line was replaced.
      EXPECT_TRUE(retranslate_job(shared, rework, tap.events));
      EXPECT_EQ(find_line(shared, 1)->target, c.replaced ? "new" : shown.target);
      EXPECT_EQ(lines_sent(tap).size(), c.replaced ? 1u : 0u);
    }
  }
}

TEST_F(RecentLinesTest, AReworkThatChangesTheKindOfALineMovesItWithoutTrimming) {
  for (std::uint64_t id = 1; id <= kRecentLinesKept; ++id) remember_line(shared_, translated(id));
  remember_line(shared_, heard(200));

  // A translated line relabelled as heard moves to side lines.
  Event::Line relabelled = translated(5);
  relabelled.target = relabelled.source;
  relabelled.pair = {"ko", "ko"};
  relabelled.via = LineVia::Retranslated;
  EXPECT_TRUE(retranslate_job(shared_, relabelled, tap_.events));
  EXPECT_FALSE(find_main_line(shared_, 5));
  ASSERT_TRUE(find_line(shared_, 5));
  EXPECT_EQ(find_line(shared_, 5)->pair, (Lang{"ko", "ko"}));
  // A moved line joins the end of the other queue; it is not sorted in by id.
  EXPECT_EQ(ids_of(*shared_.side), (std::vector<std::uint64_t>{200, 5}));

  // A heard line translated moves to main lines, which then hold 100 again: no trimming on a move.
  Event::Line now_translated = heard(200);
  now_translated.target = "번역";
  now_translated.pair = {"en", "ko"};
  EXPECT_TRUE(retranslate_job(shared_, now_translated, tap_.events));
  EXPECT_EQ(ids_of(*shared_.side), (std::vector<std::uint64_t>{5}));
  EXPECT_EQ(ids_of(*shared_.main).back(), 200u);
  EXPECT_EQ(ids_of(*shared_.main).size(), kRecentLinesKept);

  // One more move makes it 101 until the next filing.
  Event::Line back = relabelled;
  // Changes the pair alone; the target still equals the source. The line moves to main all the
  // same, so the languages decide its kind.
  back.pair = {"en", "ko"};
  EXPECT_TRUE(retranslate_job(shared_, back, tap_.events));
  EXPECT_EQ(ids_of(*shared_.main).size(), kRecentLinesKept + 1);
  // This filing makes 102 lines and must leave 100, so trimming has to drop as many as needed, not
  // just one.
  remember_line(shared_, translated(300));
  EXPECT_EQ(ids_of(*shared_.main).size(), kRecentLinesKept);
}

TEST_F(RecentLinesTest, AReworkOfALineInNeitherQueueIsSentAndNotStored) {
  for (const Event::Line& line : {translated(9), Event::Line{.id = 10, .source = "  ", .pair = {"en", "ko"}}}) {
    remember_line(shared_, line);  // a blank line was never filed
    EXPECT_TRUE(retranslate_job(shared_, line, tap_.events));
    EXPECT_EQ(find_line(shared_, line.id).has_value(), line.id == 9);
  }
  Event::Line unknown = translated(42);
  EXPECT_TRUE(retranslate_job(shared_, unknown, tap_.events));
  EXPECT_FALSE(find_line(shared_, 42));
  EXPECT_EQ(lines_sent(tap_).size(), 3u);
}

TEST_F(RecentLinesTest, AClosedEventChannelEndsTheCallerAfterTheLineWasStored) {
  remember_line(shared_, translated(1));
  Event::Line better = translated(1);
  better.target = "다시";
  // Without a receiver the send inside retranslate_job fails and the call returns false. The new
  // target must be stored all the same, which fixes the order: store first, then send.
  tap_.received.reset();
  EXPECT_FALSE(retranslate_job(shared_, better, tap_.events));
  EXPECT_EQ(find_line(shared_, 1)->target, "다시");
}

TEST_F(RecentLinesTest, RepublishedLinesGetTheirJargonNotesAnewUnlessJargonIsOff) {
  const translate::JargonTable table =
      translate::jargon_list(std::vector<translate::JargonTerm>{{"ROI", {}, {"투자 수익률"}}});
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "jargon off" : "jargon on");
    RetranslateShared shared = retranslate_shared_new(table, off);
    testing::EventTap tap;
    Event::Line line = translated(1, "What is our ROI?");
    line.target = "우리 투자 수익률은 얼마죠?";
    // A note put in beforehand: with jargon off the list must still come out empty, so old notes
    // are cleared and not passed along.
    line.jargon = {translate::JargonHit{.term = "stale"}};
    EXPECT_TRUE(retranslate_job(shared, line, tap.events));
    const std::vector<Event::Line> sent = lines_sent(tap);
    ASSERT_EQ(sent.size(), 1u);
    if (off) {
      EXPECT_THAT(sent[0].jargon, IsEmpty());
    } else {
      EXPECT_EQ(sent[0].jargon, translate::jargon_explain(table, line.source, line.target));
      ASSERT_EQ(sent[0].jargon.size(), 1u);
      EXPECT_EQ(sent[0].jargon[0].term, "ROI");
    }
  }
}

TEST_F(RecentLinesTest, ClonesShareTheQueuesAcrossThreads) {
  // The copy refers to the same queues, so a line filed through shared_ is found through clone at
  // the end.
  RetranslateShared clone = shared_;
  std::thread filer([clone] {
    for (std::uint64_t id = 1; id <= 300; ++id) remember_line(clone, id % 3 == 0 ? heard(id) : translated(id));
  });
  std::thread reworker([this] {
    base::Sender<Event> events = tap_.events;
    for (std::uint64_t id = 1; id <= 300; ++id) {
      if (auto shown = find_line(shared_, id)) {
        // Equal languages turn a translated line into a side line, so lines change queues while
        // the other thread is filing.
        shown->pair = {"en", "en"};
        (void)retranslate_job(shared_, *shown, events);
      }
      (void)line_context(shared_, id);
    }
  });
  filer.join();
  reworker.join();
  // Moves do not trim, so side may be over its limit when the threads end. One filing into each
  // queue trims it before the sizes are checked.
  remember_line(shared_, translated(301));
  remember_line(shared_, heard(302));
  EXPECT_LE(ids_of(*shared_.main).size(), kRecentLinesKept);
  EXPECT_LE(ids_of(*shared_.side).size(), kRecentLinesKept);
  EXPECT_TRUE(find_line(clone, 301));
}

}  // namespace
}  // namespace tavro::engine
