/*
 * Pins the default settings, the rounding and clamping of durations, the tidying of hints and the
 * exact text of the start message. The hint and delay rules are checked both through their own
 * functions and through the message built from them.
 */
#include "cloud/realtime/soniox_config.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/cloud_url.h"
#include "cloud/json_text.h"

namespace tavro::cloud {
namespace {

using namespace std::chrono_literals;

TEST(SonioxConfig, DefaultsToTheServiceOverWss) {
  const SonioxConfig config = soniox_default_config();
  auto url = cloud_url_parse(config.url);
  // Stops the test here on a parse error, since the lines below dereference the result.
  ASSERT_TRUE(url) << url.error().message;
  EXPECT_EQ(url->scheme, "wss");  // a bearer token never travels in clear
  EXPECT_EQ(url->target, "/transcribe-websocket");
  EXPECT_TRUE(config.language_hints.empty());
  EXPECT_EQ(config.connect_timeout, 3s);
  // 100 ms × 16 samples per millisecond; the lead of 500 ms gives 8,000 in the same way.
  EXPECT_EQ(duration_samples(config.step), 1600u);
  EXPECT_EQ(config.longest_wait, 2s);
  EXPECT_EQ(duration_samples(config.lead), 8000u);
  EXPECT_EQ(config.finalize_gap, 1s);
  EXPECT_EQ(config.keepalive_after, 10s);
  EXPECT_EQ(config.renew_before, 30s);
  EXPECT_EQ(config.retry_first, 30s);
  EXPECT_EQ(config.retry_longest, 300s);
  EXPECT_FALSE(config.endpoint_delay);
}

TEST(SonioxConfig, DurationsBecomeWholeMillisecondsRoundedDown) {
  EXPECT_EQ(duration_ms(1999999999ns), 1999u);
  EXPECT_EQ(duration_ms(999us), 0u);
  EXPECT_EQ(duration_ms(-5s), 0u);
  // 1.5 ms is cut to 1 ms before the multiplication, hence 16 samples and not 24.
  EXPECT_EQ(duration_samples(1500us), 16u);
}

TEST(SonioxConfig, HintsAreTrimmedWithEmptyOnesAndLaterDuplicatesDropped) {
  struct Case {
    std::vector<std::string> given, sent;
  };
  const std::vector<Case> cases = {
      {{" en", "en", ""}, {"en"}},
      {{}, {}},
      {{"", " \t", "\xE3\x80\x80"}, {}},  // an ideographic space is white space too
      {{"ko", "en", "ko\n", "En"}, {"ko", "en", "En"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(soniox_hints(c.given), c.sent) << c.given.size();
    SonioxConfig config;
    config.language_hints = c.given;
    const nlohmann::json start = soniox_start_message(config, "m");
    // When no hint survives, the key itself must be missing, not present with an empty list.
    EXPECT_EQ(start.contains("language_hints"), !c.sent.empty());
  }
}

TEST(SonioxConfig, EndpointDelaysAreClampedTo500To3000Ms) {
  struct Case {
    base::Duration delay;
    std::uint64_t ms;
  };
  // 2,999,999 µs lies just under the upper bound and is rounded down to 2,999, so the clamp leaves
  // it alone.
  for (const Case& c : std::vector<Case>{{200ms, 500}, {5s, 3000}, {1500ms, 1500}, {2999999us, 2999}, {0s, 500}}) {
    EXPECT_EQ(soniox_endpoint_delay_ms(c.delay), c.ms) << c.delay.count();
  }
}

// nlohmann::json keeps object keys sorted, so the expected text does not depend on the order in
// which the message is filled.
TEST(SonioxConfig, TheStartMessageIsCompactWithSortedKeys) {
  SonioxConfig config;
  EXPECT_EQ(json_text_compact(soniox_start_message(config, "stt-rt-v3")),
            R"({"audio_format":"pcm_s16le","enable_language_identification":true,"model":"stt-rt-v3",)"
            R"("num_channels":1,"sample_rate":16000})");
  config.language_hints = {"en", " ko "};
  // Below the lower bound on purpose: the message must carry 500, as well as the switch that turns
  // endpoint detection on.
  config.endpoint_delay = 200ms;
  EXPECT_EQ(json_text_compact(soniox_start_message(config, "stt-rt-v3")),
            R"({"audio_format":"pcm_s16le","enable_endpoint_detection":true,"enable_language_identification":true,)"
            R"("language_hints":["en","ko"],"max_endpoint_delay_ms":500,"model":"stt-rt-v3","num_channels":1,)"
            R"("sample_rate":16000})");
}

}  // namespace
}  // namespace tavro::cloud
