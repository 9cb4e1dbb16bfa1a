/*
 * Exercises the routing between cloud and device and the failure records it leaves behind. The
 * tests of cloud_failure_record work on a backend with an empty engine handle, since recording
 * never touches the engine. The CloudFirst tests script both sides with different texts, so the
 * answer itself shows who gave it, and then check the route, the count and the log.
 */
#include "translate/requests/engine_backend.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "translate/testing/translator_fixture.h"

namespace tavro::translate {
namespace {

TEST(CloudFailureRecord, TheLogStopsAtItsLimitWhileFailuresAreStillCounted) {
  base::ManualClock clock;
  EngineBackend backend(EngineHandle(nullptr, nullptr, 0, UserKind::Session), clock);
  const base::SteadyTime started = clock.now();
  // The clock moves after `started` is read, so every record below carries 1500 ms.
  clock.advance(std::chrono::milliseconds(1500));
  // One call more than the limit: the 65th finds 64 records in the log and only raises the count.
  for (std::size_t i = 0; i < kFailureLogLimit + 1; ++i) cloud_failure_record(backend, {"quota"}, started);
  const std::vector<CloudFailure> log = backend.failure_log();
  ASSERT_EQ(log.size(), kFailureLogLimit);
  EXPECT_EQ(log.front(), (CloudFailure{"quota", std::chrono::milliseconds(1500)}));
  EXPECT_EQ(backend.failures, kFailureLogLimit + 1);
  EXPECT_EQ(backend.last_route, kRouteCloudFailed);
}

class CloudFirst : public testing::TranslatorTest {};

TEST_F(CloudFirst, TheCloudAnswersOrTheDeviceTakesOver) {
  replies({testing::reply({"Hi"}, {"기기"})});
  EngineBackend backend(engine(), clock);
  const std::vector<ChatMessage> turns = {{"Hi", ChatRole::User}};
  EXPECT_EQ(chat_cloud_first(backend, turns, 300), TextResult("기기"));
  EXPECT_EQ(backend.last_route, kRouteDevice);

  auto cloud = std::make_shared<testing::FakeCloud>(clock);
  // The answers are used in order: the first call below succeeds, the second fails and falls back
  // to the device.
  cloud->answers = {std::string("구름"), std::unexpected(CloudError{"offline"})};
  backend.cloud = cloud;
  // Starting from 2 makes the reset visible; from 0, a missing store would go unnoticed.
  backend.failures = 2;
  EXPECT_EQ(chat_cloud_first(backend, turns, 300), TextResult("구름"));
  EXPECT_EQ(backend.last_route, kRouteCloud);
  EXPECT_EQ(backend.failures, 0u);
  EXPECT_EQ(chat_cloud_first(backend, turns, 300), TextResult("기기"));
  EXPECT_EQ(backend.last_route, kRouteCloudFailed);
  // The count is 1 and not 3 because the cloud answer in between set it back to 0.
  EXPECT_EQ(backend.failures, 1u);
  EXPECT_EQ(backend.failure_log().size(), 1u);
}

// Several translating threads record failures while the worker takes them: every failure is counted, none is
// taken twice, and entries go missing only while the log is full.
TEST(CloudFailureRecord, FailuresFromSeveralThreadsAtOnce) {
  base::ManualClock clock;
  EngineBackend backend(EngineHandle(nullptr, nullptr, 0, UserKind::Session), clock);
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::atomic<int> running{kThreads};
  std::vector<CloudFailure> taken;
  std::thread taker([&] {
    // Until the join, only this thread touches `taken`, so the vector needs no lock of its own.
    while (running > 0) {
      for (CloudFailure& failure : cloud_failures_take(backend)) taken.push_back(std::move(failure));
    }
  });
  std::vector<std::thread> recorders;
  for (int t = 0; t < kThreads; ++t) {
    recorders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) cloud_failure_record(backend, {"thread " + std::to_string(t)}, clock.now());
      // Lowered only after the thread's last record, so once `running` is 0 no further failure can
      // arrive.
      --running;
    });
  }
  for (std::thread& recorder : recorders) recorder.join();
  taker.join();
  // The taker may see `running` reach 0 and leave without a last look, so the remaining records
  // are collected here, after both joins.
  for (CloudFailure& failure : cloud_failures_take(backend)) taken.push_back(std::move(failure));
  EXPECT_EQ(backend.failures, static_cast<std::uint32_t>(kThreads * kEach));
  EXPECT_EQ(backend.last_route, kRouteCloudFailed);
  // Four threads with 50 failures each give 200, the most that can be taken if no record appears
  // twice.
  EXPECT_LE(taken.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_GE(taken.size(), kFailureLogLimit);  // a lost entry means the log was full, and all of it was taken
  EXPECT_TRUE(cloud_failures_take(backend).empty());
}

TEST_F(CloudFirst, NoCloudSendsEveryRequestToTheDeviceAndLogsNothing) {
  replies({testing::reply({"Hi"}, {"기기"})});
  EngineBackend backend(engine(), clock);
  const std::vector<ChatMessage> turns = {{"Hi", ChatRole::User}};
  // The second request shows that the first left nothing behind that would change the route.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(chat_cloud_first(backend, turns, 300), TextResult("기기"));
  EXPECT_EQ(backend.last_route, kRouteDevice);
  EXPECT_EQ(backend.failures, 0u);
  EXPECT_TRUE(cloud_failures_take(backend).empty());
}

TEST_F(CloudFirst, AnAnswerAfterThreeFailuresResetsTheCountAndKeepsTheFailuresUntilTaken) {
  replies({testing::reply({"Hi"}, {"기기"})});
  EngineBackend backend(engine(), clock);
  auto cloud = std::make_shared<testing::FakeCloud>(clock);
  cloud->answers = {std::unexpected(CloudError{"translation request: HTTP 503"}),
                    std::unexpected(CloudError{"translation request: HTTP 429"}),
                    std::unexpected(CloudError{"translation request: timed out"}), std::string("구름")};
  backend.cloud = cloud;
  const std::vector<ChatMessage> turns = {{"Hi", ChatRole::User}};
  // Each round fails in the cloud and is answered by the device, which leaves the count alone: it
  // climbs 1, 2, 3.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chat_cloud_first(backend, turns, 300), TextResult("기기"));
    EXPECT_EQ(backend.failures, static_cast<std::uint32_t>(i + 1));
    EXPECT_EQ(backend.last_route, kRouteCloudFailed);
  }
  // A cloud answer clears the count but not the log, which is why three records can still be taken
  // below.
  EXPECT_EQ(chat_cloud_first(backend, turns, 300), TextResult("구름"));
  EXPECT_EQ(backend.failures, 0u);
  EXPECT_EQ(backend.last_route, kRouteCloud);

  // Each failure took the fake cloud's two seconds; they come out once, oldest first.
  const std::vector<CloudFailure> failures = cloud_failures_take(backend);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0], (CloudFailure{"translation request: HTTP 503", std::chrono::seconds(2)}));
  EXPECT_EQ(failures[2].error, "translation request: timed out");
  EXPECT_TRUE(cloud_failures_take(backend).empty());
}

TEST_F(CloudFirst, ADeviceFailureAfterACloudFailureIsTheDevicesError) {
  replies({testing::reply({"Hi"}, {"x"}, 500)});
  EngineBackend backend(engine(), clock);
  // With no answers scripted, this cloud fails with the error named here, so both sides fail in
  // this test.
  backend.cloud = std::make_shared<testing::FakeCloud>(clock);  // "cloud down"
  const std::vector<ChatMessage> turns = {{"Hi", ChatRole::User}};
  const TextResult answer = chat_cloud_first(backend, turns, 300);
  ASSERT_FALSE(answer);
  // The caller gets the device's error alone; the cloud's text is found only in the failure log.
  EXPECT_EQ(answer.error().display().find("cloud down"), std::string::npos) << answer.error().display();
  // The route is stored before the device is asked, so it stays kRouteCloudFailed even when the
  // device fails as well.
  EXPECT_EQ(backend.last_route, kRouteCloudFailed);
  EXPECT_EQ(backend.failures, 1u);
  // The device's failure adds no record and does not raise the count; both cover the cloud only.
  EXPECT_EQ(backend.failure_log(), (std::vector<CloudFailure>{{"cloud down", std::chrono::seconds(2)}}));
}

}  // namespace
}  // namespace tavro::translate
