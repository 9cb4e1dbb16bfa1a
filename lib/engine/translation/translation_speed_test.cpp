/*
 * Tests the speed check at three depths: the pure helpers, the apply step with hand-made speeds,
 * and the whole probe against an in-process fake model or the fake llama-server. Where the pace
 * matters, a test starts from one with everything switched on, runs the step, then compares the
 * notices drained from the channel and the pace that is left. Routes are judged through what
 * boost_route_allows answers, not by reading the flag.
 */
#include "engine/translation/translation_speed.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/testing/bare_translator.h"
#include "engine/testing/fake_services.h"
#include "engine/translation_restart/speed_probe.h"
#include "translate/config/request_flag.h"
#include "translate/in_process/in_process.h"
#include "translate/in_process/in_process_handle.h"
#include "translate/testing/fake_model.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

// Gives up the caller's sender before draining, so a test calls this after its last send and makes
// a new channel for the next case. Events of other kinds are passed over and would not fail a
// comparison.
std::vector<Notice> sent_notices(base::Sender<Event>& tx, base::Receiver<Event>& rx) {
  tx.reset();
  std::vector<Notice> notices;
  for (const Event& event : testing::drain_events(rx)) {
    if (const auto* notice = std::get_if<Event::Notice>(&event.value)) notices.push_back(notice->notice);
  }
  return notices;
}

// Each field that the Slow tier writes starts at a value Slow would change, so both a missing
// write and a stray one show when two paces are compared.
PaceState drafting_pace() {
  PaceState pace;
  pace.drafting = true;
  pace.notes = true;
  pace.live_extras = true;
  pace.drafts_off_count = 2;
  return pace;
}

TEST(TranslationSpeedTest, OnlyPositiveFiniteSpeedsCountAndKeepTheirOrder) {
  using Limits = std::numeric_limits<float>;
  struct Case {
    const char* what;
    std::vector<std::optional<float>> speeds;
    std::vector<float> usable;
  };
  // Minus zero is the bit pattern 0x80000000, above the largest finite float, so it goes out with
  // the negatives. The smallest subnormal is the pattern 1 and the largest finite float
  // 0x7F7FFFFF, the two ends of the accepted range.
  const Case cases[] = {
      {"a mixed run", {std::nullopt, 0.0f, 42.5f, Limits::infinity(), 17.0f, Limits::quiet_NaN()}, {42.5f, 17.0f}},
      {"negatives, however large, and minus zero", {-1e30f, -Limits::infinity(), -0.0f, -Limits::denorm_min()}, {}},
      {"the smallest subnormal and the largest finite stay",
       {Limits::denorm_min(), Limits::max()},
       {Limits::denorm_min(), Limits::max()}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(usable_speeds(c.speeds), c.usable) << c.what;
}

TEST(TranslationSpeedTest, TheMeanOfTheUsableSpeedsSetsTheTierAndOnlySlowChangesThePace) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<std::optional<float>> speeds;
    SpeedTier tier;
    std::uint32_t figure;
  };
  // At 14.9 the tier is Slow while the figure rounds up to 15. The runs 20 and 50 average exactly
  // 35, so they reach RealTime although one of them alone would not. In the last case 10 is the
  // one speed that counts; taking in the zero would already halve the mean to 5.
  const Case cases[] = {
      {"exactly 35 is real-time", {35.0f, 35.0f}, SpeedTier::RealTime, 35},
      {"exactly 15 is delayed", {15.0f, 15.0f}, SpeedTier::Delayed, 15},
      {"14.9 is slow", {14.9f, 14.9f}, SpeedTier::Slow, 15},
      {"the mean of two runs", {20.0f, 50.0f}, SpeedTier::RealTime, 35},
      {"a run without a speed is left out", {std::nullopt, 40.0f}, SpeedTier::RealTime, 40},
      {"unusable speeds are left out", {kNan, -3.0f, 0.0f, kInf, 10.0f}, SpeedTier::Slow, 10},
  };
  for (const Case& c : cases) {
    PaceState pace = drafting_pace();
    auto [tx, rx] = base::unbounded_channel<Event>();
    // The null route table is part of the test: the notice and the pace must come out right
    // without one.
    auto notice = translation_speed_apply(c.speeds, nullptr, pace, tx);
    const Notice::TranslationSpeed expected{.tier = c.tier, .tokens_per_second = c.figure};
    EXPECT_EQ(notice, expected) << c.what;
    EXPECT_EQ(sent_notices(tx, rx), std::vector<Notice>{Notice{expected}}) << c.what;

    // The expected pace is built from the same starting point, so for RealTime and Delayed the
    // comparison demands that not one field moved.
    PaceState unchanged = drafting_pace();
    if (c.tier == SpeedTier::Slow) {
      unchanged.drafting = false;
      unchanged.notes = false;
      unchanged.live_extras = false;
      unchanged.drafts_off_count = 0;
    }
    EXPECT_EQ(pace, unchanged) << c.what;
  }
}

TEST(TranslationSpeedTest, NoUsableSpeedChangesNothingAndSendsNothing) {
  // Three ways to have no mean: no runs, runs without a speed, and runs whose speeds are all
  // unusable.
  const std::vector<std::vector<std::optional<float>>> cases = {
      {}, {std::nullopt, std::nullopt}, {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}};
  for (const auto& speeds : cases) {
    PaceState pace = drafting_pace();
    auto routes = std::make_shared<translate::BoostRoutes>();
    // Starts as true because a run wrongly taken for a slow one would write false here.
    routes->device_fast = true;
    auto [tx, rx] = base::unbounded_channel<Event>();
    EXPECT_FALSE(translation_speed_apply(speeds, routes.get(), pace, tx).has_value());
    EXPECT_TRUE(sent_notices(tx, rx).empty());
    EXPECT_EQ(pace, drafting_pace());
    EXPECT_FALSE(translate::boost_route_allows(*routes, "en-ja"));  // device_fast kept its value
  }
}

TEST(TranslationSpeedTest, OnlyTheRealTimeTierKeepsPacedPairsOnTheDevice) {
  struct Case {
    float speed;
    bool allowed;  // whether the paced pair may go to the cloud
  };
  // Delayed counts as not fast for routing: 15 lets the pair go to the cloud just as 5 does,
  // although the two tiers treat the pace differently.
  const Case cases[] = {{35.0f, false}, {15.0f, true}, {5.0f, true}};
  for (const Case& c : cases) {
    auto routes = std::make_shared<translate::BoostRoutes>(
        std::vector<translate::Route>{{"en", "ko", translate::RouteValue::Pace}});
    // Set to the opposite of the wanted result: at 35 the flag starts false and must end true, at
    // 15 and 5 it starts true and must end false. A skipped write therefore fails in all three
    // cases.
    routes->device_fast = c.allowed;  // the measurement decides, whatever the switch said before
    PaceState pace;
    auto [tx, rx] = base::unbounded_channel<Event>();
    const std::vector<std::optional<float>> speeds = {c.speed};
    (void)translation_speed_apply(speeds, routes.get(), pace, tx);
    EXPECT_EQ(translate::boost_route_allows(*routes, "en-ko"), c.allowed) << c.speed;
  }
}

TEST(TranslationSpeedTest, TheFigureIsRoundedAndKeptInsideThirtyTwoBits) {
  struct Case {
    double mean;
    std::uint32_t figure;
  };
  // Halves round away from zero, so 14.5 gives 15. The limit 4,294,967,040 still converts exactly,
  // while 4,294,967,100, which would fit in 32 bits, is already above it and becomes the maximum.
  const Case cases[] = {{14.4, 14},
                        {14.5, 15},
                        {-3.0, 0},
                        {std::nan(""), 0},
                        {4'294'967'040.0, 4'294'967'040u},
                        {4'294'967'100.0, 4'294'967'295u},
                        {1e12, 4'294'967'295u}};
  for (const Case& c : cases) EXPECT_EQ(speed_figure(c.mean), c.figure) << c.mean;
}

// The whole check on a model in this process, which measures its own speed.
class InProcessProbeTest : public ::testing::Test {
 protected:
  // The fake model and the fixture share one script, so a test can set the speed or read the call
  // count after the translator has been built.
  InProcessProbeTest() {
    auto server = std::make_shared<translate::ServerHandle>();
    server->worker =
        std::make_shared<translate::InProcessHandle>(runtime, std::make_shared<translate::testing::FakeModel>(script));
    // The manual clock never moves here: no request can time out.
    server->set_timeouts(translate::request_timeouts_new(std::chrono::seconds(30), std::nullopt));
    server->first_request_timeout = std::chrono::seconds(30);
    translator.emplace(testing::bare_translator(server, clock));
  }

  // The order of these members matters: the runtime is built with the clock, and the constructor
  // uses the runtime and the script. Destruction runs backwards, so the translator goes first and
  // the clock last.
  base::ManualClock clock;
  translate::InProcessRuntime runtime{clock};
  std::shared_ptr<translate::testing::FakeScript> script = std::make_shared<translate::testing::FakeScript>();
  // Optional because it can be built only after the constructor has put the server handle
  // together.
  std::optional<translate::Translator> translator;
};

TEST_F(InProcessProbeTest, TheMeasuredSpeedDecidesTheTier) {
  struct Case {
    float speed;
    SpeedTier tier;
    bool drafting_after;
  };
  const Case cases[] = {
      {35.0f, SpeedTier::RealTime, true}, {15.0f, SpeedTier::Delayed, true}, {14.9f, SpeedTier::Slow, false}};
  for (const Case& c : cases) {
    {
      // The inner block releases the lock before the probe starts; holding it longer could block a
      // model that needs the script to answer.
      std::lock_guard lock(script->mutex);
      script->measured_speed = c.speed;
    }
    // A new pace for each case, since the apply step switches things off and does not switch them
    // on again.
    PaceState pace = drafting_pace();
    auto [tx, rx] = base::unbounded_channel<Event>();
    translation_speed_probe(*translator, pace, tx);
    const std::vector<Notice> notices = sent_notices(tx, rx);
    // An assertion that stops the test, because the next line reads the first notice.
    ASSERT_EQ(notices.size(), 1u) << c.speed;
    const auto* speed = std::get_if<Notice::TranslationSpeed>(&notices[0].value);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->tier, c.tier) << c.speed;
    // For 14.9 this expects 15; lround and speed_figure both round to the nearest whole number,
    // halves away from zero.
    EXPECT_EQ(speed->tokens_per_second, static_cast<std::uint32_t>(std::lround(c.speed))) << c.speed;
    EXPECT_EQ(pace.drafting, c.drafting_after) << c.speed;
    EXPECT_EQ(pace.notes, c.drafting_after) << c.speed;
    EXPECT_EQ(pace.live_extras, c.drafting_after) << c.speed;
  }
}

TEST_F(InProcessProbeTest, ASpeedComesOnlyWhenTheModelReportsOneAndZeroRunsAskNothing) {
  // A run without a speed keeps its place as an empty entry, so two runs give two entries and not
  // an empty list.
  EXPECT_EQ(llm_speed_probe(*translator, 2), (std::vector<std::optional<float>>{std::nullopt, std::nullopt}));
  EXPECT_EQ(script->calls, 2);
  EXPECT_TRUE(llm_speed_probe(*translator, 0).empty());
  // The count still stands at 2, which shows that zero runs sent no request.
  EXPECT_EQ(script->calls, 2);
}

TEST_F(InProcessProbeTest, TheProbeRunsWithoutTheAdapterAndTheWarmUpWithIt) {
  script->measured_speed = 20.0f;
  EXPECT_EQ(llm_speed_probe(*translator, 2), (std::vector<std::optional<float>>{20.0f, 20.0f}));
  // The flag is 1 during the probe and 0 during the warm-up, and the calling thread's own flag
  // must read 0 in between; otherwise the warm-up would inherit the probe's setting.
  EXPECT_EQ(script->flag_seen, 1);
  EXPECT_EQ(translate::thread_request_flag_get(), 0);  // the caller's flag is back
  auto warmed = warm_up_translation(*translator);
  ASSERT_TRUE(warmed.has_value()) << warmed.error().display();
  EXPECT_EQ(script->flag_seen, 0);
  // Two probe runs and one warm-up.
  EXPECT_EQ(script->calls, 3);
}

// The whole check against the fake llama-server, which reports a generation speed with every answer.
class TranslationSpeedProbeTest : public translate::testing::TranslatorTest {};

TEST_F(TranslationSpeedProbeTest, TwoProbeRunsWithoutTheAdapterThenTheWarmUpThenTheNotice) {
  // The scripted speed of 12 lies below the Delayed bound of 15, so the check must end in Slow
  // with the figure 12.
  folder.script({{"chat",
                  {{"status", 200},
                   {"body",
                    {{"choices", {{{"message", {{"content", "one, two, three"}}}}}},
                     {"timings", {{"predicted_per_second", 12.0}}}}}}}});
  translate::Translator translator = make();
  PaceState pace = drafting_pace();
  auto [tx, rx] = base::unbounded_channel<Event>();

  translation_speed_probe(translator, pace, tx);

  const auto turns = sent();
  ASSERT_EQ(turns.size(), 3u);
  // The first two requests differ in their second message, \"Test 1\" and \"Test 2\", while the
  // prompt stays the same.
  for (std::size_t run = 0; run < 2; ++run) {
    ASSERT_EQ(turns[run].size(), 2u);
    EXPECT_EQ(turns[run][0].text, kProbePrompt);
    EXPECT_EQ(turns[run][1].text, "Test " + std::to_string(run + 1));
  }
  EXPECT_EQ(turns[2], warm_up_request(translator));
  // In sending order: 40 for both probe runs, then 300 for the warm-up.
  EXPECT_EQ(sent_limits(), (std::vector<int>{40, 40, 300}));
  const Notice slow{Notice::TranslationSpeed{.tier = SpeedTier::Slow, .tokens_per_second = 12}};
  EXPECT_EQ(sent_notices(tx, rx), std::vector<Notice>{slow});
  EXPECT_FALSE(pace.drafting);
}

TEST_F(TranslationSpeedProbeTest, FailedRunsGiveNoSpeedAndTheWarmUpStillGoes) {
  folder.script({{"chat", {{"status", 500}, {"body", {{"error", "down"}}}}}});
  translate::Translator translator = make();
  // A failed request counts like a run without a speed: it leaves an empty entry and does not end
  // the probe.
  EXPECT_EQ(llm_speed_probe(translator, 2), (std::vector<std::optional<float>>{std::nullopt, std::nullopt}));
  EXPECT_FALSE(warm_up_translation(translator).has_value());

  PaceState pace = drafting_pace();
  auto [tx, rx] = base::unbounded_channel<Event>();
  translation_speed_probe(translator, pace, tx);
  // With no usable mean the apply step returns before it touches the pace or the channel, so a
  // server that is down does not get the device rated as slow.
  EXPECT_TRUE(sent_notices(tx, rx).empty());
  EXPECT_EQ(pace, drafting_pace());
}

}  // namespace
}  // namespace tavro::engine
