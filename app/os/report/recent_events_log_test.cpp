#include "os/report/recent_events_log.h"

#include <chrono>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::app::os {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct Recorded {
  std::optional<std::string> text;  // none: nothing recorded
  std::optional<std::string> error;
};

TEST(RecentEventsLog, EachPayloadMakesItsRecordOrNone) {
  struct Case {
    json payload;
    Recorded recorded;
  };
  const Case cases[] = {
      // The detail keys stand in the log's order, not the payload's.
      {{{"kind", "notice"},
        {"notice", "recognition-on-cpu"},
        {"needed_mb", 2500},
        {"model", "parakeet-v3"},
        {"free_mb", 1200}},
       {"notice recognition-on-cpu model=parakeet-v3 free_mb=1200 needed_mb=2500", "recognition-on-cpu"}},
      {{{"kind", "notice"}, {"notice", "pack-on"}, {"on_cpu", true}, {"took_ms", 1.5}},
       {"notice pack-on on_cpu=true took_ms=1.5", std::nullopt}},
      // A path or a list among the details is left out; the rest stays.
      {{{"kind", "notice"},
        {"notice", "x"},
        {"why", "C:\\Users\\ann"},
        {"model", "/home/ann/m.onnx"},
        {"device", json::array({"a"})},
        {"accelerator", "DirectML (GPU 0)"},
        {"text", "hello"}},
       {"notice x accelerator=DirectML (GPU 0)", std::nullopt}},
      // A name that is not a safe value, or not a string, records nothing.
      {{{"kind", "notice"}, {"notice", "a/b"}}, {}},
      {{{"kind", "notice"}, {"notice", "me@host"}}, {}},
      {{{"kind", "notice"}, {"notice", std::string(33, 'a')}}, {}},
      {{{"kind", "notice"}, {"notice", 5}}, {}},
      {{{"kind", "notice"}}, {}},
      {{{"kind", "notice"}, {"notice", std::string(32, 'a')}}, {{"notice " + std::string(32, 'a')}, std::nullopt}},
      // States: the code when it is a safe string; "failed" is an error.
      {{{"kind", "state"}, {"state", "failed"}}, {"state failed", "failed:engine"}},
      {{{"kind", "state"}, {"state", "failed"}, {"code", "models-missing"}},
       {"state failed code=models-missing", "failed:models-missing"}},
      {{{"kind", "state"}, {"state", "failed"}, {"code", "a/b"}}, {"state failed", "failed:engine"}},
      {{{"kind", "state"}, {"state", "listening"}, {"code", 7}}, {"state listening", std::nullopt}},
      {{{"kind", "state"}, {"state", 3}}, {}},
      // Other kinds leave the log alone.
      {{{"kind", "line"}, {"notice", "x"}, {"state", "y"}}, {}},
      {{{"kind", "partial"}}, {}},
      {{{"kind", "notes"}}, {}},
      {{{"kind", 1}}, {}},
      {json::array({"notice", "x"}), {}},
      {json("notice"), {}},
  };
  for (const Case& c : cases) {
    const auto record = recent_event_of(c.payload);
    ASSERT_EQ(record.has_value(), c.recorded.text.has_value()) << c.payload.dump();
    if (!record) continue;
    EXPECT_EQ(record->text, *c.recorded.text) << c.payload.dump();
    EXPECT_EQ(record->error, c.recorded.error) << c.payload.dump();
  }
}

TEST(RecentEventsLog, TheFortyFirstRecordPushesOutTheFirstAndLinesCarryTheirAges) {
  base::ManualClock clock;
  core::RecentEvents log;
  for (int i = 0; i < 41; ++i) {
    recent_event_record(log, {{"kind", "notice"}, {"notice", "n" + std::to_string(i)}}, clock);
    clock.advance(1s);
  }
  recent_event_record(log, {{"kind", "line"}, {"text", "ignored"}}, clock);
  const std::vector<std::string> lines = recent_event_lines(log, clock);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines.front(), "-40s notice n1");
  EXPECT_EQ(lines.back(), "-1s notice n40");
  // The same record reads older later.
  clock.advance(65s);
  EXPECT_EQ(recent_event_lines(log, clock).back(), "-1m06s notice n40");
}

TEST(RecentEventsLog, AgesReadInSecondsMinutesOrHours) {
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0s"},        {42, "42s"},     {59, "59s"},     {60, "1m00s"},   {125, "2m05s"},
      {3599, "59m59s"}, {3600, "1h00m"}, {3780, "1h03m"}, {7322, "2h02m"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(event_age_text(seconds), text) << seconds;
}

TEST(RecentEventsLog, FailedErrorTextAndReportTextValue) {
  EXPECT_EQ(failed_error_text(std::nullopt), "failed:engine");
  EXPECT_EQ(failed_error_text("x"), "failed:x");
  EXPECT_EQ(report_text_value("DirectML (GPU 0)"), "DirectML (GPU 0)");
  EXPECT_EQ(report_text_value(""), std::nullopt);
  EXPECT_EQ(report_text_value("a,b"), std::nullopt);
}

}  // namespace
}  // namespace tavro::app::os
