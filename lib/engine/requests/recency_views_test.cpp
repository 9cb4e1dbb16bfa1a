#include "engine/requests/recency_views.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

const base::SteadyTime kNow = base::SteadyTime{} + seconds(10'000);

RecentLine line(std::uint64_t id, base::Duration age, std::string source = "", std::string translation = "") {
  if (source.empty()) source = "line " + std::to_string(id);
  return RecentLine{.text = std::move(source), .translation = std::move(translation), .id = id, .at = kNow - age};
}

std::vector<std::uint64_t> ids(const std::vector<const RecentLine*>& lines) {
  std::vector<std::uint64_t> out;
  for (const RecentLine* l : lines) out.push_back(l->id);
  return out;
}

TEST(RecentLinesWithin, EveryLineIsTestedAndTheSpanItselfIsIn) {
  const std::deque<RecentLine> recent = {
      line(1, seconds(30)),                       // exactly the span
      line(2, seconds(30) + nanoseconds(1)),      // just past it, between two recent lines
      line(3, seconds(5)), line(4, -seconds(2)),  // finished "after now": age 0
  };
  EXPECT_EQ(ids(recent_lines_within(recent, seconds(30), kNow)), (std::vector<std::uint64_t>{1, 3, 4}));
  EXPECT_EQ(ids(recent_lines_within(recent, seconds(0), kNow)), (std::vector<std::uint64_t>{4}));
  EXPECT_TRUE(recent_lines_within({}, seconds(30), kNow).empty());
}

TEST(LinePairText, TheTranslationFollowsOnlyWhenItSaysSomethingElse) {
  const std::deque<RecentLine> recent = {line(1, seconds(1), "Hello", "안녕하세요"), line(2, seconds(1), "OK", "OK"),
                                         line(3, seconds(1), "Wait", "")};
  const std::vector<const RecentLine*> all = recent_lines_within(recent, seconds(60), kNow);
  EXPECT_EQ(line_pair_text(all), (std::vector<std::string>{"Hello | 안녕하세요", "OK", "Wait"}));
  EXPECT_EQ(line_texts(all), (std::vector<std::string_view>{"Hello", "안녕하세요", "OK", "OK", "Wait", ""}));
}

TEST(LastLineSources, TheNewestLinesOldestFirst) {
  std::deque<RecentLine> six;
  for (std::uint64_t id = 1; id <= 6; ++id) six.push_back(line(id, seconds(1)));
  const std::deque<RecentLine> two(six.begin(), six.begin() + 2);
  struct Case {
    const std::deque<RecentLine>* recent;
    std::size_t count;
    std::vector<std::string_view> sources;
  };
  const Case cases[] = {
      {&six, 4, {"line 3", "line 4", "line 5", "line 6"}},
      {&two, 4, {"line 1", "line 2"}},
      {&six, 6, {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6"}},
      {&six, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(last_line_sources(*c.recent, c.count), c.sources) << c.count;
}

}  // namespace
}  // namespace tavro::engine
