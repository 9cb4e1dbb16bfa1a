#include "core/state/kept_lines.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

using nlohmann::json;

json kept_line(std::uint64_t id, const char* source = "hello") {
  return {{"kind", "line"}, {"id", id}, {"source", source}};
}

TEST(KeptLinesAdd, ALineOfTheCurrentRunIsMarkedAndKept) {
  KeptLines kept;
  const std::uint64_t run = kept_lines_next_run(kept);
  json payload = kept_line(7);
  kept_lines_add(kept, run, payload);
  EXPECT_EQ(payload["run"], run);
  ASSERT_EQ(kept.lines.count(7), 1u);
  EXPECT_EQ(kept.lines.at(7), payload);
}

TEST(KeptLinesAdd, ALineOfAnOlderRunGetsItsRunButIsNotKept) {
  KeptLines kept;
  const std::uint64_t older = kept_lines_next_run(kept);
  (void)kept_lines_next_run(kept);
  json payload = kept_line(3);
  kept_lines_add(kept, older, payload);
  EXPECT_EQ(payload["run"], older);
  EXPECT_TRUE(kept.lines.empty());
}

TEST(KeptLinesAdd, ANewVersionOfALineReplacesTheKeptOne) {
  KeptLines kept;
  const std::uint64_t run = kept_lines_next_run(kept);
  json first = kept_line(5, "first");
  json second = kept_line(5, "refined");
  kept_lines_add(kept, run, first);
  kept_lines_add(kept, run, second);
  ASSERT_EQ(kept.lines.size(), 1u);
  EXPECT_EQ(kept.lines.at(5)["source"], "refined");
}

TEST(KeptLinesAdd, AtMostFiveHundredLinesTheLowestIdsGoFirst) {
  KeptLines kept;
  const std::uint64_t run = kept_lines_next_run(kept);
  for (std::uint64_t id = 1; id <= kKeptLinesMax + 3; ++id) {
    json payload = kept_line(id);
    kept_lines_add(kept, run, payload);
  }
  EXPECT_EQ(kept.lines.size(), kKeptLinesMax);
  EXPECT_EQ(kept.lines.begin()->first, 4u);
  EXPECT_EQ(kept.lines.rbegin()->first, kKeptLinesMax + 3);
}

TEST(KeptLinesAdd, OtherPayloadsAndIdsThatAreNoLineIdChangeNothing) {
  KeptLines kept;
  const std::uint64_t run = kept_lines_next_run(kept);
  for (json payload :
       {json{{"kind", "partial"}, {"id", 1}}, json{{"kind", "line"}, {"id", -1}}, json{{"kind", "line"}, {"id", 2.5}},
        json{{"kind", "line"}, {"id", "7"}}, json{{"kind", "line"}, {"id", nullptr}}, json{{"kind", "line"}},
        json{{"kind", 3}, {"id", 1}}, json::array()}) {
    const json before = payload;
    kept_lines_add(kept, run, payload);
    EXPECT_EQ(payload, before);
  }
  EXPECT_TRUE(kept.lines.empty());
}

}  // namespace
}  // namespace tavro::app::core
