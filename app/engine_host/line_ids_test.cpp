#include "engine_host/line_ids.h"

#include <limits>

#include <gtest/gtest.h>

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

TEST(EventIdMark, RaisesTheNextIdPastTheEnginesLineIds) {
  struct Case {
    json payload;
    std::uint64_t before;
    std::uint64_t after;
  };
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (const Case& c : {
           Case{{{"kind", "line"}, {"id", 41}}, 10, 42},
           Case{{{"kind", "line"}, {"id", 41}}, 100, 100},
           Case{{{"kind", "partial"}, {"id", 5}}, 5, 6},
           Case{{{"kind", "draft"}, {"id", 0}}, 0, 1},
           Case{{{"kind", "discard"}, {"id", max}}, 3, max},
           Case{{{"kind", "notice"}, {"id", 500}}, 10, 10},
           Case{{{"kind", "line"}, {"id", -3}}, 10, 10},
           Case{{{"kind", "line"}, {"id", 4.5}}, 1, 1},
           Case{{{"kind", "line"}, {"id", "7"}}, 1, 1},
           Case{{{"kind", "line"}}, 1, 1},
           Case{json::array(), 1, 1},
       }) {
    std::atomic<std::uint64_t> next{c.before};
    event_id_mark(c.payload, next);
    EXPECT_EQ(next.load(), c.after) << c.payload.dump();
  }
}

}  // namespace
}  // namespace tavro::app::engine_host
