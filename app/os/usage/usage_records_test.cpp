#include "os/usage/usage_records.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/testing/test_app.h"
#include "core/usage/usage_loop.h"
#include "core/usage_hooks.h"
#include "core/usage_steps.h"
#include "fakes/cloud/server_fixture.h"
#include "os/usage/usage_file.h"
#include "os/usage/usage_hooks.h"

namespace tavro::app::os {
namespace {

using cloud::fakes::HttpAnswer;
using nlohmann::json;
using std::chrono::seconds;

constexpr std::uint64_t kFirstDay = 20'454;  // 2026-01-01, where the manual clock starts

json listening(json languages) {
  return {{"kind", "state"}, {"state", "listening"}, {"languages", std::move(languages)}};
}
json listening(std::string source, std::string target) {
  return listening(json{{"source", std::move(source)}, {"target", std::move(target)}, {"as_heard", false}});
}
const json kStopped = {{"kind", "state"}, {"state", "idle"}};
const json kLine = {{"kind", "line"}, {"text", "hello"}};

class UsageRecordsTest : public cloud::fakes::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    records.folder_set(folder.path());
    records.usage_counts_set(true);
  }

  core::UsageDay record() const { return usage_day_read(folder.path()); }
  std::uint64_t seconds_of(const std::string& pair) const {
    const auto record = this->record();
    const auto found = record.pair_seconds.find(pair);
    return found == record.pair_seconds.end() ? 0 : found->second;
  }
  bool file_exists() const { return std::filesystem::exists(folder.path() / kUsageFileName); }
  void next_day() { clock.set_wall(clock.wall_now() + std::chrono::hours(24)); }
  void waiting_write(core::UsageSummary summary, std::uint32_t tries = 0) {
    core::UsageDay day{.day = kFirstDay};
    day.waiting = core::UsageWaiting{.summary = std::move(summary), .tries = tries};
    usage_day_write(folder.path(), day);
  }
  UsageSend send() {
    return {.service_address = base_url(),
            .version = "0.1.6",
            .client = {.roots = roots()},
            .say = [this](std::string_view line) { said.emplace_back(line); }};
  }

  base::testing::TempFolder folder;
  UsageRecords records{clock};
  std::vector<std::string> said;
};

const core::UsageSummary kSummary{.id = "0123456789abcdef0123456789abcdef",
                                  .platform = "linux",
                                  .pairs = {{"en-ko", 30}, {"ko-en", 2}},
                                  .crashes = 1};

TEST_F(UsageRecordsTest, TenMinutesOfEventsGrowThePairAboutOnceAMinute) {
  records.usage_take_event(listening("en", "ko"));
  std::vector<std::uint64_t> seen;
  for (int second = 0; second < 600; ++second) {
    clock.advance(std::chrono::milliseconds(1000));
    records.usage_take_event(kLine);
    const std::uint64_t now = seconds_of("en-ko");
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  records.usage_take_event(kStopped);
  EXPECT_EQ(seconds_of("en-ko"), 600u);
  EXPECT_GE(seen.size(), 10u);  // 0 and then one step a minute
  EXPECT_LE(seen.size(), 11u);
  EXPECT_EQ(record().day, kFirstDay);
}

TEST_F(UsageRecordsTest, FractionsOfASecondAreDroppedAtEachAddition) {
  records.usage_take_event(listening("en", "ko"));
  clock.advance(std::chrono::milliseconds(61'900));
  records.usage_take_event(kLine);  // 61 s added, the clock restarted
  clock.advance(std::chrono::milliseconds(900));
  records.usage_take_event(kStopped);  // 0 s
  EXPECT_EQ(seconds_of("en-ko"), 61u);
}

struct NextStateCase {
  std::string name;
  json event;           // the state event 30 s into "en-ko"
  std::string counted;  // the pair counted for the next 30 s ("": none)
};

TEST_F(UsageRecordsTest, AStateEventEndsThePairAndMayStartAnother) {
  const std::vector<NextStateCase> cases = {
      {"another pair", listening("ko", "en"), "ko-en"},
      {"as heard", listening(json{{"source", "en"}, {"target", "ja"}, {"as_heard", true}}), ""},
      {"as heard not a boolean", listening(json{{"source", "en"}, {"target", "ja"}, {"as_heard", "yes"}}), "en-ja"},
      {"equal codes", listening("en", "en"), ""},
      {"a four-letter code, timed but never added", listening("engl", "ko"), "engl-ko"},
      {"upper case", listening("EN", "ko"), "EN-ko"},
      {"no languages", json{{"kind", "state"}, {"state", "listening"}}, ""},
      {"languages not an object", json{{"kind", "state"}, {"state", "listening"}, {"languages", "en-ko"}}, ""},
      {"codes not texts", listening(json{{"source", 1}, {"target", "ko"}}), ""},
      {"target missing", listening(json{{"source", "en"}}), ""},
      {"another state", json{{"kind", "state"}, {"state", "paused"}, {"languages", {{"source", "ja"}}}}, ""},
      {"state not a text", json{{"kind", "state"}, {"state", 3}}, ""},
  };
  for (const NextStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder.path() / kUsageFileName);
    records.usage_take_event(listening("en", "ko"));
    clock.advance(seconds(30));
    records.usage_take_event(c.event);
    clock.advance(seconds(30));
    records.usage_take_event(kStopped);
    const core::UsageDay day = record();
    EXPECT_EQ(seconds_of("en-ko"), 30u);
    std::map<std::string, std::uint64_t> expected = {{"en-ko", 30}};
    if (core::pair_key_valid(c.counted)) expected[c.counted] = 30;
    EXPECT_EQ(day.pair_seconds, expected);
  }
}

TEST_F(UsageRecordsTest, EventsOfAnyShapeDoNotCount) {
  for (const json& event : {json(nullptr), json(3), json::array({1}), json{{"kind", 5}}, json::object()}) {
    records.usage_take_event(event);
  }
  EXPECT_FALSE(file_exists());
}

TEST(UsageTodayTest, WholeDaysSince1970AndZeroBefore) {
  using std::chrono::system_clock;
  EXPECT_EQ(usage_today(system_clock::time_point{}), 0u);
  EXPECT_EQ(usage_today(system_clock::time_point{} - seconds(1)), 0u);
  EXPECT_EQ(usage_today(system_clock::time_point{} + seconds(86'399)), 0u);
  EXPECT_EQ(usage_today(system_clock::time_point{} + seconds(86'400 * 3 + 5)), 3u);
}

TEST_F(UsageRecordsTest, ADayOfTwoPairsBecomesASummaryOfTheOneWithAMinute) {
  records.usage_take_event(listening("en", "ko"));
  clock.advance(seconds(1829));
  records.usage_take_event(listening("ko", "en"));
  clock.advance(seconds(29));
  records.usage_take_event(kStopped);
  next_day();
  records.usage_take_event(listening("en", "ko"));
  clock.advance(seconds(5));
  records.usage_take_event(kStopped);

  const core::UsageDay day = record();
  EXPECT_EQ(day.day, kFirstDay + 1);
  EXPECT_EQ(day.pair_seconds, (std::map<std::string, std::uint64_t>{{"en-ko", 5}}));
  ASSERT_TRUE(day.waiting);
  EXPECT_EQ(day.waiting->summary.pairs, (std::vector<core::UsagePairMinutes>{{"en-ko", 30}}));
  EXPECT_EQ(day.waiting->summary.platform, "linux");
  EXPECT_EQ(day.waiting->summary.id.size(), 32u);
  EXPECT_EQ(day.waiting->tries, 0u);
}

TEST_F(UsageRecordsTest, TimeGoesToTheDayItIsAddedOn) {
  records.usage_take_event(listening("en", "ko"));
  clock.advance(seconds(120));
  next_day();
  records.usage_take_event(kStopped);
  EXPECT_EQ(record().day, kFirstDay + 1);
  EXPECT_EQ(seconds_of("en-ko"), 120u);
  EXPECT_FALSE(record().waiting);  // the day before had nothing
}

TEST_F(UsageRecordsTest, CrashesCountAndADayOfThemIsCappedInItsSummary) {
  for (int i = 0; i < 70; ++i) records.usage_count_crash();
  EXPECT_EQ(record().crashes, 70u);
  next_day();
  records.usage_count_crash();
  const core::UsageDay day = record();
  EXPECT_EQ(day.crashes, 1u);
  ASSERT_TRUE(day.waiting);
  EXPECT_TRUE(day.waiting->summary.pairs.empty());
  EXPECT_EQ(day.waiting->summary.crashes, 50u);
}

TEST_F(UsageRecordsTest, CrashesStopAtTheTopOf32Bits) {
  usage_day_write(folder.path(), {.day = kFirstDay, .crashes = 4'294'967'294u});
  records.usage_count_crash();
  records.usage_count_crash();
  EXPECT_EQ(record().crashes, 4'294'967'295u);
}

TEST_F(UsageRecordsTest, TwoDaySwitchesLeaveOnlyTheNewerSummary) {
  records.usage_count_crash();
  next_day();
  records.usage_count_crash();
  const std::string first = record().waiting->summary.id;
  records.usage_count_crash();
  next_day();
  records.usage_count_crash();
  const core::UsageDay day = record();
  ASSERT_TRUE(day.waiting);
  EXPECT_NE(day.waiting->summary.id, first);
  EXPECT_EQ(day.waiting->summary.crashes, 2u);
}

TEST_F(UsageRecordsTest, ACrashWhileAnotherThreadHoldsTheFileIsNotCounted) {
  // The identifier of a day's summary is made with the file lock held: a crash on another thread then.
  UsageRecords held(clock, [&]() -> Result<std::string> {
    std::thread crashing([&] { held.usage_count_crash(); });
    crashing.join();
    return std::string("id");
  });
  held.folder_set(folder.path());
  held.usage_counts_set(true);
  usage_day_write(folder.path(), {.day = kFirstDay - 1, .crashes = 1});
  held.usage_count_crash();  // switches the day: the crash inside is refused, this one counts
  EXPECT_EQ(record().crashes, 1u);
  EXPECT_EQ(record().waiting->summary.crashes, 1u);
}

TEST_F(UsageRecordsTest, NothingIsTouchedWhileOffOrWithoutAFolder) {
  records.usage_counts_set(false);
  records.usage_take_event(listening("en", "ko"));
  clock.advance(seconds(100));
  records.usage_take_event(kStopped);
  records.usage_count_crash();
  records.usage_summary_send(send());
  EXPECT_FALSE(file_exists());
  EXPECT_FALSE(records.counting());

  UsageRecords unplaced(clock);
  unplaced.usage_counts_set(true);
  unplaced.usage_take_event(listening("en", "ko"));
  clock.advance(seconds(100));
  unplaced.usage_take_event(kStopped);
  unplaced.usage_count_crash();
  unplaced.usage_summary_send(send());
  unplaced.usage_counts_set(false);
  EXPECT_FALSE(file_exists());
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(UsageRecordsTest, SwitchingOffDropsTheRunningCountAndDeletesTheFile) {
  records.usage_take_event(listening("en", "ko"));
  clock.advance(seconds(90));
  records.usage_take_event(kLine);
  EXPECT_EQ(seconds_of("en-ko"), 90u);
  clock.advance(seconds(30));
  records.usage_counts_set(false);
  EXPECT_FALSE(file_exists());
  records.usage_counts_set(true);
  clock.advance(seconds(30));
  records.usage_take_event(kStopped);  // the 30 s before switching off are gone, and no pair runs
  EXPECT_EQ(seconds_of("en-ko"), 0u);
}

TEST_F(UsageRecordsTest, OffAgainStillDeletesALeftOverFile) {
  records.usage_counts_set(false);
  usage_day_write(folder.path(), {.day = kFirstDay, .crashes = 2});
  records.usage_counts_set(false);
  EXPECT_FALSE(file_exists());
}

// What one failed or successful attempt does to the waiting summary (tries 0).
struct SendCase {
  std::string name;
  HttpAnswer answer;
  std::string line;
  bool kept;  // still waiting, tries 1
};

TEST_F(UsageRecordsTest, SendingOutcomesKeepOrRemoveTheSummary) {
  std::vector<SendCase> cases = {
      {"sent", {.status = 200, .body = R"({"counted":true})"}, "usage summary sent", false},
      {"sent without counted", {.status = 200, .body = "{}"}, "usage summary sent", false},
      {"internal", {.status = 400, .body = R"({"error":"internal"})"}, "usage summary failed", true},
      {"rate_limited", {.status = 429, .body = R"({"error":"rate_limited"})"}, "usage summary failed", true},
      {"http_500", {.status = 500, .body = "{}"}, "usage summary failed", true},
      {"http_503", {.status = 503, .body = "{}"}, "usage summary failed", true},
      {"http_599", {.status = 599, .body = "{}"}, "usage summary failed", true},
      {"dropped", {.drop = true}, "usage summary failed", true},
      {"not JSON", {.status = 200, .body = "<html>"}, "usage summary failed", true},
      {"http_404", {.status = 404, .body = "{}"}, "usage summary failed (refused)", false},
      {"another code", {.status = 400, .body = R"({"error":"bad_summary"})"}, "usage summary failed (refused)", false},
      {"http_400", {.status = 400, .body = "{}"}, "usage summary failed (refused)", false},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    said.clear();
    waiting_write(kSummary);
    server().answer("/v1/usage", c.answer);
    records.usage_summary_send(send());
    EXPECT_EQ(said, std::vector<std::string>{c.line});
    const core::UsageDay day = record();
    EXPECT_EQ(day.waiting.has_value(), c.kept);
    if (day.waiting) {
      EXPECT_EQ(day.waiting->tries, 1u);
      EXPECT_EQ(day.waiting->summary, kSummary);
    }
  }
}

TEST_F(UsageRecordsTest, TheSummaryGoesOutAsItsFourMembersAndNothingElse) {
  waiting_write(kSummary, 3);
  server().answer("/v1/usage", {.status = 200, .body = R"({"counted":false})"});
  records.usage_summary_send(send());
  ASSERT_EQ(server().requests().size(), 1u);
  EXPECT_EQ(server().requests()[0].target, "/v1/usage");
  EXPECT_EQ(server().requests()[0].body,
            R"({"crashes":1,"id":"0123456789abcdef0123456789abcdef","pairs":[{"minutes":30,"pair":"en-ko"},)"
            R"({"minutes":2,"pair":"ko-en"}],"platform":"linux"})");
}

TEST_F(UsageRecordsTest, AfterTheFifthFailureWorthATryTheSummaryIsGivenUp) {
  waiting_write(kSummary);
  server().answer("/v1/usage", {.status = 502, .body = "{}"});
  for (std::uint32_t attempt = 1; attempt <= 5; ++attempt) {
    records.usage_summary_send(send());
    const core::UsageDay day = record();
    if (attempt < 5) {
      ASSERT_TRUE(day.waiting);
      EXPECT_EQ(day.waiting->tries, attempt);
    } else {
      EXPECT_FALSE(day.waiting);
    }
  }
  EXPECT_EQ(server().requests().size(), 5u);
}

TEST_F(UsageRecordsTest, AnEmptyIdIsReplacedAndStoredBeforeSending) {
  core::UsageSummary unnamed = kSummary;
  unnamed.id.clear();
  waiting_write(unnamed);
  server().answer("/v1/usage", {.status = 503, .body = "{}"});
  records.usage_summary_send(send());
  const core::UsageDay day = record();
  ASSERT_TRUE(day.waiting);
  const std::string id = day.waiting->summary.id;
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  ASSERT_EQ(server().requests().size(), 1u);
  EXPECT_EQ(json::parse(server().requests()[0].body)["id"], id);
  EXPECT_EQ(day.waiting->tries, 1u);
}

TEST_F(UsageRecordsTest, AStoredPairKeyOfAnotherFormIsNotSent) {
  core::UsageSummary edited = kSummary;
  edited.pairs = {{"English-ko", 40}, {"en-ko", 30}, {"ko-ko", 3}};
  waiting_write(edited);
  server().answer("/v1/usage", {.status = 200, .body = "{}"});
  records.usage_summary_send(send());
  ASSERT_EQ(server().requests().size(), 1u);
  EXPECT_EQ(json::parse(server().requests()[0].body)["pairs"], (json::array({{{"minutes", 30}, {"pair", "en-ko"}}})));
}

TEST_F(UsageRecordsTest, ADayEndedWithoutRandomnessStillWaitsAndIsNamedWhenSent) {
  bool random_fails = true;
  UsageRecords unlucky(clock, [&]() -> Result<std::string> {
    if (random_fails) return fail(ErrorKind::Unavailable, "no randomness");
    return std::string(32, 'a');
  });
  unlucky.folder_set(folder.path());
  unlucky.usage_counts_set(true);
  unlucky.usage_take_event(listening("en", "ko"));
  clock.advance(seconds(600));
  unlucky.usage_take_event(kStopped);
  next_day();
  unlucky.usage_count_crash();
  ASSERT_TRUE(record().waiting);
  EXPECT_EQ(record().waiting->summary.id, "");
  EXPECT_EQ(record().waiting->summary.pairs, (std::vector<core::UsagePairMinutes>{{"en-ko", 10}}));

  random_fails = false;
  server().answer("/v1/usage", {.status = 503, .body = "{}"});
  unlucky.usage_summary_send(send());
  ASSERT_EQ(server().requests().size(), 1u);
  EXPECT_EQ(json::parse(server().requests()[0].body)["id"], std::string(32, 'a'));
  EXPECT_EQ(record().waiting->summary.id, std::string(32, 'a'));
}

TEST_F(UsageRecordsTest, ANewerSummaryThatArrivedDuringTheUploadIsLeftAlone) {
  waiting_write(kSummary);
  core::UsageSummary newer = kSummary;
  newer.id = "ffffffffffffffffffffffffffffffff";
  server().handle("/v1/usage", [&](const cloud::fakes::RecordedRequest&) {
    waiting_write(newer);  // a day switch on another thread while the upload runs (no lock is held)
    return HttpAnswer{.status = 200, .body = "{}"};
  });
  records.usage_summary_send(send());
  ASSERT_TRUE(record().waiting);
  EXPECT_EQ(record().waiting->summary, newer);
  EXPECT_EQ(record().waiting->tries, 0u);
}

TEST_F(UsageRecordsTest, OfflineOrWithoutAnAddressNothingIsSentOrChanged) {
  waiting_write(kSummary, 2);
  const std::string before = base::testing::read_text(folder.path() / kUsageFileName);
  UsageSend offline = send();
  offline.offline = true;
  UsageSend unaddressed = send();
  unaddressed.service_address.reset();
  records.usage_summary_send(offline);
  records.usage_summary_send(unaddressed);
  EXPECT_TRUE(server().requests().empty());
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(base::testing::read_text(folder.path() / kUsageFileName), before);
}

TEST_F(UsageRecordsTest, NoSummaryWaitingSendsNothing) {
  records.usage_summary_send(send());
  EXPECT_TRUE(server().requests().empty());
  EXPECT_TRUE(said.empty());
}

// The host's thread, the usage thread, the settings changes and a crashing thread at once.
TEST_F(UsageRecordsTest, ThreadsMeetWithoutHarm) {
  waiting_write(kSummary);
  server().answer("/v1/usage", {.status = 500, .body = "{}"});
  std::thread host([&] {
    for (int i = 0; i < 200; ++i) {
      records.usage_take_event(i % 20 == 0 ? listening("en", "ko") : kLine);
      if (i % 50 == 0) records.usage_clock_update(UsageClockChange::none());
    }
  });
  std::thread usage([&] {
    for (int i = 0; i < 3; ++i) records.usage_summary_send(send());
  });
  std::thread settings([&] {
    for (int i = 0; i < 50; ++i) records.usage_counts_set(i % 2 == 1);
  });
  std::thread crashing([&] {
    for (int i = 0; i < 100; ++i) records.usage_count_crash();
  });
  for (int i = 0; i < 100; ++i) clock.advance(seconds(7));
  host.join();
  usage.join();
  settings.join();
  crashing.join();
  EXPECT_TRUE(records.counting());
}

// The program's hooks over an App: the records folder beside TAVRO_CONFIG, and the start-up's switch.
class UsageHooksTest : public cloud::fakes::ServerFixture {
 protected:
  core::App& make(bool usage_counts, bool addressed) {
    t.env["TAVRO_CONFIG"] = (t.home.path() / "records" / "config.json").string();
    t.usage = usage_hooks_over(records, {.roots = roots()});
    const std::string address = base_url();
    t.account.service_base_url = [addressed, address](const base::EnvLookup&) {
      return addressed ? std::optional<std::string>(address) : std::nullopt;
    };
    settings::Settings in_force;
    in_force.usage_counts = usage_counts;
    return t.make_with(in_force);
  }
  std::filesystem::path file() const { return t.home.path() / "records" / kUsageFileName; }
  // take: one payload to the meeting's follower of the records.
  void take(json payload) {
    const engine::Event event = engine::session_failure("unused");
    core::EventPass pass{.payload = payload, .event = &event};
    follower.follow(pass);
  }

  core::testing::TestApp t;
  std::shared_ptr<UsageRecords> records = std::make_shared<UsageRecords>(t.clock);
  core::EventFollower follower = usage_follower(records);
};

TEST_F(UsageHooksTest, OffByDefaultALeftOverFileGoesAtStart) {
  core::App& app = make(/*usage_counts=*/false, /*addressed=*/true);
  usage_day_write(file().parent_path(), {.day = kFirstDay, .crashes = 4});
  core::usage_records_start(app);
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_FALSE(records->counting());
  take(listening("en", "ko"));
  t.clock.advance(seconds(60));
  follower.ended();
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(UsageHooksTest, WithoutAnAddressCountingStaysOff) {
  core::App& app = make(/*usage_counts=*/true, /*addressed=*/false);
  usage_day_write(file().parent_path(), {.day = kFirstDay, .crashes = 4});
  core::usage_records_start(app);
  EXPECT_FALSE(records->counting());
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(UsageHooksTest, OnItCountsASessionAndSendsThroughTheAppsAddress) {
  core::App& app = make(/*usage_counts=*/true, /*addressed=*/true);
  core::usage_records_start(app);
  ASSERT_TRUE(records->counting());
  take(listening("en", "ko"));
  t.clock.advance(seconds(600));
  follower.ended();
  EXPECT_EQ(usage_day_read(file().parent_path()).pair_seconds.at("en-ko"), 600u);

  t.clock.set_wall(t.clock.wall_now() + std::chrono::hours(24));
  take(kStopped);                // no pair: nothing changes yet
  records->usage_count_crash();  // the first change of the new day
  server().answer("/v1/usage", {.status = 200, .body = "{}"});
  core::usage_summary_send(app);
  ASSERT_EQ(server().requests().size(), 1u);
  EXPECT_EQ(json::parse(server().requests()[0].body)["pairs"], json::parse(R"([{"minutes":10,"pair":"en-ko"}])"));
  EXPECT_FALSE(usage_day_read(file().parent_path()).waiting);
}

// The meeting's follower of the usage records: the pair counts from the run's events, and the run's end adds
// the pair's time and stops its clock.
TEST_F(UsageRecordsTest, TheMeetingsFollowerCountsThePairAndTheRunsEndStopsItsClock) {
  auto followed = std::make_shared<UsageRecords>(clock);
  followed->folder_set(folder.path());
  followed->usage_counts_set(true);
  core::EventFollower follower = usage_follower(followed);
  json payload = listening("en", "ko");
  const engine::Event event = engine::session_failure("unused");
  core::EventPass pass{.payload = payload, .event = &event};
  follower.follow(pass);
  clock.advance(std::chrono::seconds(30));
  follower.ended();
  EXPECT_EQ(seconds_of("en-ko"), 30u);
  clock.advance(std::chrono::seconds(30));
  follower.ended();  // its clock stopped with the run: nothing more is added
  EXPECT_EQ(seconds_of("en-ko"), 30u);
}

}  // namespace
}  // namespace tavro::app::os
