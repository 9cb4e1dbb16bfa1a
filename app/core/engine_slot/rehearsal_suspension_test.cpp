// The suspension a live start holds: raised before the rehearsal is ended, lowered on every way out.
#include "core/engine_slot/rehearsal_suspension.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

class RehearsalSuspensionTest : public ::testing::Test {
 protected:
  // made: the App with the meetings feature's two hooks recording their calls.
  App& made() {
    t.meeting.rehearsal_suspend = [this](App& a) { seen.push_back(a.records().rehearsal.suspensions.load()); };
    t.meeting.rehearsal_release = [this](App&) { ++released; };
    return t.make();
  }
  std::uint64_t count() { return app.records().rehearsal.suspensions.load(); }

  std::vector<std::uint64_t> seen;  // the count as the rehearsal was ended
  int released = 0;
  testing::TestApp t;
  App& app = made();
};

TEST_F(RehearsalSuspensionTest, EveryWayOutOfAStartLowersTheCount) {
  enum class End { Started, Failed, Threw };
  // start: a start path holding the suspension, ending as `end` says; whether it started.
  const auto start = [&](End end) {
    const RehearsalSuspension held = rehearsal_deliver(app);
    EXPECT_EQ(count(), 1u);
    if (end == End::Threw) throw std::runtime_error("the start unwound");
    return end == End::Started;
  };
  for (const End end : {End::Started, End::Failed, End::Threw}) {
    try {
      (void)start(end);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count(), 0u);
  }
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 1, 1})) << "the rehearsal is ended after the raise";
}

TEST_F(RehearsalSuspensionTest, TwoStartsAtOnceCountTwoAndAMovedGuardLowersOnce) {
  {
    RehearsalSuspension first = rehearsal_deliver(app);
    {
      const RehearsalSuspension second = rehearsal_deliver(app);
      EXPECT_EQ(count(), 2u);
    }
    EXPECT_EQ(count(), 1u);
    const RehearsalSuspension moved = std::move(first);
    EXPECT_EQ(count(), 1u);
  }
  EXPECT_EQ(count(), 0u);
}

TEST_F(RehearsalSuspensionTest, TheReleaseReachesTheMeetingsFeature) {
  rehearsal_release(app);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(count(), 0u);
}

}  // namespace
}  // namespace tavro::app::core
