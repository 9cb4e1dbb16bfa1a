#include "engine/translation/cloud_health.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

class CloudHealthTest : public translate::testing::TranslatorTest {
 protected:
  CloudHealthTest() {
    auto [tx, rx] = base::unbounded_channel<Event>();
    sender = std::move(tx);
    receiver = std::move(rx);
    fake = std::make_shared<translate::testing::FakeCloud>(clock);
    device->cloud = fake;
  }

  void fail(std::string text, base::Duration took = std::chrono::milliseconds(1500)) {
    const base::SteadyTime started = clock.now();
    clock.advance(took);
    translate::cloud_failure_record(*device, translate::CloudError{std::move(text)}, started);
  }

  void answer() {
    device->failures = 0;
    device->last_route = translate::kRouteCloud;
  }

  std::vector<Notice> notices() {
    std::vector<Notice> all;
    while (auto event = receiver.try_recv()) all.push_back(std::get<Event::Notice>(event->value).notice);
    return all;
  }

  std::unique_ptr<translate::EngineBackend> device = backend();
  std::shared_ptr<translate::testing::FakeCloud> fake;
  CloudHealth health;
  base::Sender<Event> sender;
  base::Receiver<Event> receiver;
};

TEST_F(CloudHealthTest, EachFailureIsReportedOnceInOrder) {
  fail("translation request: HTTP 500", std::chrono::milliseconds(1500));
  fail("translation request: connection closed", std::chrono::milliseconds(20));
  cloud_fallback_report(health, *device, sender);
  EXPECT_THAT(
      notices(),
      ::testing::ElementsAre(
          Notice{Notice::CloudFallback{
              .why = "http-500", .took_ms = 1500, .fallbacks = 1, .error = "translation request: HTTP 500"}},
          Notice{Notice::CloudFallback{
              .why = "closed", .took_ms = 20, .fallbacks = 2, .error = "translation request: connection closed"}}));
  cloud_fallback_report(health, *device, sender);
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(health.fallbacks, 2u);
}

TEST_F(CloudHealthTest, ThreeFailuresInARowMakeTheCloudUnreachableUntilItAnswersWell) {
  for (int i = 0; i < 3; ++i) fail("translation request: timed out");
  cloud_fallback_report(health, *device, sender);
  EXPECT_TRUE(std::holds_alternative<Notice::CloudUnreachable>(notices().back().value));

  // Good answers bring it back only once at most one of the last ten answers failed.
  for (int i = 0; i < 9; ++i) {
    answer();
    cloud_fallback_report(health, *device, sender);
    const std::vector<Notice> sent_notices = notices();
    EXPECT_EQ(sent_notices.empty(), i < 8) << "after " << i + 1 << " good answers";
    if (!sent_notices.empty()) {
      EXPECT_TRUE(std::holds_alternative<Notice::CloudRestored>(sent_notices[0].value));
    }
  }
}

TEST_F(CloudHealthTest, ThreeFailuresAmongTheLastTenAnswersAreEnoughWithGoodAnswersBetween) {
  for (int i = 0; i < 3; ++i) {
    fail("translation request: HTTP 503");
    cloud_fallback_report(health, *device, sender);
    answer();
    cloud_fallback_report(health, *device, sender);
  }
  const std::vector<Notice> sent_notices = notices();
  EXPECT_TRUE(std::holds_alternative<Notice::CloudUnreachable>(sent_notices.back().value));
}

}  // namespace
}  // namespace tavro::engine
