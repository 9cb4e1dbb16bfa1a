#include "translate/config/request_timeouts.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;

TEST(RequestTimeouts, MadeByTheBackend) {
  EXPECT_EQ(request_timeouts_new(20s, ServerBackend::Cuda), (RequestTimeouts{20s, 60s, 20s}));
  EXPECT_EQ(request_timeouts_new(20s, ServerBackend::OtherGpu), (RequestTimeouts{20s, 60s, 20s}));
  EXPECT_EQ(request_timeouts_new(20s, std::nullopt), (RequestTimeouts{20s, 120s, 20s}));
  EXPECT_EQ(request_timeouts_new(20s, ServerBackend::Cpu), (RequestTimeouts{60s, 120s, 60s}));
  const auto huge = std::chrono::nanoseconds::max();
  EXPECT_EQ(request_timeouts_new(huge, ServerBackend::Cpu).max, huge);  // saturates, no overflow
}

TEST(RequestTimeouts, AdaptRisesAtOnceAndFallsByAQuarter) {
  RequestTimeouts t{20s, 60s, 20s};
  request_timeouts_adapt(t, 10s);  // target 30 s
  EXPECT_EQ(t.current, 30s);
  request_timeouts_adapt(t, 4s);  // target 12 s, clamped to 20 s: 30 - 10/4
  EXPECT_EQ(t.current, 27500ms);
  t.current = 30s;
  request_timeouts_adapt(t, 40s);  // target 120 s, clamped to 60 s
  EXPECT_EQ(t.current, 60s);
  t.current = 21s;
  request_timeouts_adapt(t, 1ns);  // a gap of 1 s: the quarter is exact to the nanosecond
  EXPECT_EQ(t.current, 20750ms);
  t.current = 20s + 3ns;
  request_timeouts_adapt(t, 0s);
  EXPECT_EQ(t.current, 20s + 3ns);  // a quarter of 3 ns is 0 ns
}

TEST(RequestTimeouts, GrowDoublesUpToTheMaximum) {
  RequestTimeouts t{20s, 120s, 20s};
  EXPECT_TRUE(request_timeouts_grow(t));
  EXPECT_EQ(t.current, 40s);
  EXPECT_TRUE(request_timeouts_grow(t));
  EXPECT_EQ(t.current, 80s);
  EXPECT_TRUE(request_timeouts_grow(t));
  EXPECT_EQ(t.current, 120s);
  EXPECT_FALSE(request_timeouts_grow(t));
  EXPECT_EQ(t.current, 120s);
}

}  // namespace
}  // namespace tavro::translate
