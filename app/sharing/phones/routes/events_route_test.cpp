#include "sharing/phones/routes/events_route.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

// kept: the events numbered `first` to `last`, each payload its number.
PhoneEventList kept(std::uint64_t first, std::uint64_t last) {
  PhoneEventList out;
  for (std::uint64_t n = first; n <= last && first != 0; ++n) out.push_back({n, n});
  return out;
}

TEST(PhoneEventsAfter, StartsPastTheCursorOrResetsWhenEventsWereMissedOrTheCountStartedAgain) {
  struct Case {
    std::string name;
    std::uint64_t first;  // the oldest kept; 0 for none kept
    std::uint64_t last;
    std::uint64_t after;
    bool reset;
    std::vector<std::uint64_t> events;
  };
  const std::vector<Case> cases = {
      {"at the newest: nothing", 1, 4, 4, false, {}},
      {"one behind", 1, 4, 3, false, {4}},
      {"from the start", 1, 4, 0, false, {1, 2, 3, 4}},
      {"just before the oldest kept", 5, 8, 4, false, {5, 6, 7, 8}},
      {"further behind than the oldest kept", 5, 8, 3, true, {5, 6, 7, 8}},
      {"ahead of the count", 5, 8, 9, true, {5, 6, 7, 8}},
      {"nothing kept, nothing given", 0, 0, 0, false, {}},
      {"nothing kept, at the count", 0, 6, 6, false, {}},
      {"nothing kept, behind the count", 0, 6, 2, true, {}},
      {"nothing kept, ahead of a count begun again", 0, 0, 7, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PhoneEventsAfter got = phone_events_after(kept(c.first, c.last), c.last, c.after);
    EXPECT_EQ(got.reset, c.reset);
    EXPECT_EQ(got.events, nlohmann::json(c.events));
  }
}

}  // namespace
}  // namespace tavro::app::sharing
