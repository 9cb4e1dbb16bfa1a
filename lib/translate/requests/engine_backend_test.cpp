#include "translate/requests/engine_backend.h"

#include <gtest/gtest.h>

#include "translate/testing/translator_fixture.h"

namespace tavro::translate {
namespace {

TEST(CloudFailureRecord, TheLogStopsAtItsLimitWhileFailuresAreStillCounted) {
  base::ManualClock clock;
  EngineBackend backend(EngineHandle(nullptr, nullptr, 0, UserKind::Session), clock);
  const base::SteadyTime started = clock.now();
  clock.advance(std::chrono::milliseconds(1500));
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
  cloud->answers = {std::string("구름"), std::unexpected(CloudError{"offline"})};
  backend.cloud = cloud;
  backend.failures = 2;
  EXPECT_EQ(chat_cloud_first(backend, turns, 300), TextResult("구름"));
  EXPECT_EQ(backend.last_route, kRouteCloud);
  EXPECT_EQ(backend.failures, 0u);
  EXPECT_EQ(chat_cloud_first(backend, turns, 300), TextResult("기기"));
  EXPECT_EQ(backend.last_route, kRouteCloudFailed);
  EXPECT_EQ(backend.failures, 1u);
  EXPECT_EQ(backend.failure_log().size(), 1u);
}

}  // namespace
}  // namespace tavro::translate
