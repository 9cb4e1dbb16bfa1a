#include "engine_host/screen_reader.h"

#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/test_app.h"
#include "engine_host/screen_text.h"
#include "engine_host/testing/no_screen_ocr.h"

namespace tavro::app::engine_host {
namespace {

using engine::Command;
using ::testing::ElementsAre;
using translate::GlossaryEntry;

std::vector<translate::GlossaryEntry> terms(std::initializer_list<const char*> texts) {
  std::vector<translate::GlossaryEntry> out;
  for (const char* text : texts) out.push_back({.source = text});
  return out;
}

std::vector<std::string> sources(const std::vector<translate::GlossaryEntry>& list) {
  std::vector<std::string> out;
  for (const translate::GlossaryEntry& term : list) out.push_back(term.source);
  return out;
}

TEST(ScreenReaderConfig, ReadsEnglishEveryFiveSecondsUnlessTold) {
  const ScreenReaderConfig config;
  EXPECT_EQ(config.tag, "en-US");
  EXPECT_EQ(config.interval, std::chrono::seconds(5));
}

TEST(RecentScreenTerms, ATermSeenOnThreeScreensIsListedOnceWhereItWasNewest) {
  const ScreenTermRing ring = {terms({"KPI", "Budget"}), terms({"Roadmap", "KPI"}), terms({"KPI"})};
  EXPECT_THAT(sources(recent_screen_terms(ring)), ElementsAre("KPI", "Budget", "Roadmap"));
}

TEST(RecentScreenTerms, TextsAreComparedLowerCasedByUnicode) {
  const ScreenTermRing ring = {terms({"kpi", "KPI", "KPI ", "École", "МОСКВА"}), terms({"ÉCOLE", "москва", "Kpi"})};
  EXPECT_THAT(sources(recent_screen_terms(ring)), ElementsAre("kpi", "KPI ", "École", "МОСКВА"));
}

TEST(RecentScreenTerms, ATermInCapitalsOnTheNewestScreenIsKeptAsWrittenThere) {
  const ScreenTermRing ring = {terms({"ROADMAP"}), terms({"roadmap", "Budget"})};
  EXPECT_THAT(sources(recent_screen_terms(ring)), ElementsAre("ROADMAP", "Budget"));
}

TEST(RecentScreenTerms, FiveHundredTermsGiveExactlyThreeHundredNewestFirst) {
  ScreenTermRing ring(2);
  for (int i = 0; i < 250; ++i) ring[0].push_back({.source = "new" + std::to_string(i)});
  for (int i = 0; i < 250; ++i) ring[1].push_back({.source = "old" + std::to_string(i)});
  const std::vector<translate::GlossaryEntry> merged = recent_screen_terms(ring);
  ASSERT_EQ(merged.size(), kScreenTermsMax);
  EXPECT_EQ(merged[0].source, "new0");
  EXPECT_EQ(merged[249].source, "new249");
  EXPECT_EQ(merged[250].source, "old0");
  EXPECT_EQ(merged[299].source, "old49");
}

TEST(ScreenLanguageTag, SlidesReadInTheSessionsLanguageTermsAlone) {
  struct Case {
    bool slides;
    const char* language;
    const char* tag;
  };
  for (const Case& c :
       {Case{true, "ko", "ko-KR"}, Case{true, "ja", "ja-JP"}, Case{true, "zh", "zh-Hans-CN"}, Case{true, "es", "es-ES"},
        Case{true, "en", "en-US"}, Case{true, "fr", "en-US"}, Case{true, "", "en-US"}, Case{true, "KO", "en-US"},
        Case{true, "ko-KR", "en-US"}, Case{false, "zh", "en-US"}, Case{false, "ko", "en-US"}}) {
    EXPECT_EQ(screen_language_tag(c.slides, c.language), c.tag) << c.slides << " " << c.language;
  }
}

// FakeScreen: a screen whose readings the test queues; the last one stays on the screen.
// A reading of kFailedReading fails; a reading takes `read_takes` of the clock's time.
inline constexpr const char* kFailedReading = "(fails)";
struct FakeScreen {
  std::mutex mutex;
  std::deque<std::string> readings;
  std::string shown;
  int reads = 0;
  base::ManualClock* clock = nullptr;
  base::Duration read_takes{};
};

class FakeRecognizer final : public ScreenRecognizer {
 public:
  explicit FakeRecognizer(std::shared_ptr<FakeScreen> screen) : screen_(std::move(screen)) {}
  Result<std::string> screen_text_read() override {
    base::ManualClock* clock = nullptr;
    base::Duration takes{};
    std::string shown;
    {
      std::lock_guard lock(screen_->mutex);
      ++screen_->reads;
      if (!screen_->readings.empty()) {
        screen_->shown = screen_->readings.front();
        screen_->readings.pop_front();
      }
      shown = screen_->shown;
      clock = screen_->clock;
      takes = screen_->read_takes;
    }
    if (clock != nullptr && takes > base::Duration{}) clock->advance(takes);
    if (shown == kFailedReading) return fail(ErrorKind::Unavailable, "screen capture: the display went");
    return shown;
  }

 private:
  std::shared_ptr<FakeScreen> screen_;
};

class FakeOcr final : public ScreenOcr {
 public:
  std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
  std::vector<std::string> tags;
  Result<std::unique_ptr<ScreenRecognizer>> ocr_engine_for_language(std::string_view tag) override {
    tags.emplace_back(tag);
    return std::make_unique<FakeRecognizer>(screen);
  }
};

class ScreenReaderTest : public ::testing::Test {
 protected:
  ScreenReaderTest() {
    auto [tx, rx] = base::unbounded_channel<Command>();
    controls = engine::Controls{.commands = tx};
    commands = std::move(rx);
  }

  void show(std::initializer_list<const char*> texts) {
    std::lock_guard lock(ocr.screen->mutex);
    for (const char* text : texts) ocr.screen->readings.emplace_back(text);
  }

  // next_reading: lets the reader take its next reading (it waits on the clock between readings).
  void next_reading() {
    clock.await_waiters(1);
    clock.advance(std::chrono::seconds(5));
  }

  Command take() {
    auto command = commands.recv_for(std::chrono::seconds(30));
    EXPECT_TRUE(command) << "no command came";
    return command ? std::move(*command) : Command{};
  }

  base::ManualClock clock;
  FakeOcr ocr;
  engine::Controls controls;
  base::Receiver<Command> commands;
};

TEST_F(ScreenReaderTest, HandsTheMergedTermsOfTheLastThreeChangedReadings) {
  ASSERT_THAT(sources(screen_terms_of("KPI")), ElementsAre("KPI"));  // what the term reading finds
  show({"KPI", "KPI", "OKR", "ROI", "SLA"});
  {
    auto reader = screen_reader_start({.tag = "en-US", .terms = true}, controls, ocr, clock);
    ASSERT_TRUE(reader) << reader.error().message;
    EXPECT_THAT(sources(std::get<Command::SlideTerms>(take().value).terms), ElementsAre("KPI"));
    next_reading();  // the same text: nothing handed
    next_reading();
    EXPECT_THAT(sources(std::get<Command::SlideTerms>(take().value).terms), ElementsAre("OKR", "KPI"));
    next_reading();
    EXPECT_THAT(sources(std::get<Command::SlideTerms>(take().value).terms), ElementsAre("ROI", "OKR", "KPI"));
    next_reading();  // a fourth reading: the oldest is gone
    EXPECT_THAT(sources(std::get<Command::SlideTerms>(take().value).terms), ElementsAre("SLA", "ROI", "OKR"));
  }  // the reader stops and joins here
  EXPECT_EQ(commands.try_recv().error(), base::RecvError::Empty);
  EXPECT_THAT(ocr.tags, ElementsAre("en-US"));
}

TEST_F(ScreenReaderTest, SlidesAloneHandTheTextWhenItChanges) {
  show({"Quarterly plan", "Quarterly plan", "Hiring"});
  {
    auto reader = screen_reader_start({.slides = true}, controls, ocr, clock);
    ASSERT_TRUE(reader);
    EXPECT_EQ(std::get<Command::ScreenText>(take().value).text, "Quarterly plan");
    next_reading();
    next_reading();
    EXPECT_EQ(std::get<Command::ScreenText>(take().value).text, "Hiring");
  }
  EXPECT_EQ(commands.try_recv().error(), base::RecvError::Empty);
}

TEST_F(ScreenReaderTest, ATextBackToAnEarlierOneIsHandedAgainAndAFailedReadingIsDropped) {
  // "" first: nothing to hand; the failed reading keeps "KPI" as the last text, so it is not handed twice.
  show({"", "KPI", kFailedReading, "KPI", "OKR", "KPI"});
  auto reader = screen_reader_start({.terms = true, .slides = true}, controls, ocr, clock);
  ASSERT_TRUE(reader);
  next_reading();
  EXPECT_THAT(sources(std::get<Command::SlideTerms>(take().value).terms), ElementsAre("KPI"));
  EXPECT_EQ(std::get<Command::ScreenText>(take().value).text, "KPI");
  next_reading();  // fails
  next_reading();  // "KPI" again
  next_reading();
  EXPECT_THAT(sources(std::get<Command::SlideTerms>(take().value).terms), ElementsAre("OKR", "KPI"));
  EXPECT_EQ(std::get<Command::ScreenText>(take().value).text, "OKR");
  next_reading();
  EXPECT_THAT(sources(std::get<Command::SlideTerms>(take().value).terms), ElementsAre("KPI", "OKR"));
  EXPECT_EQ(std::get<Command::ScreenText>(take().value).text, "KPI");
  clock.await_waiters(1);
  EXPECT_EQ(commands.try_recv().error(), base::RecvError::Empty);
}

TEST_F(ScreenReaderTest, WithBothSwitchesOffItReadsAndHandsNothing) {
  show({"Agenda", "Hiring"});
  auto reader = screen_reader_start({}, controls, ocr, clock);
  ASSERT_TRUE(reader);
  next_reading();
  clock.await_waiters(1);
  {
    std::lock_guard lock(ocr.screen->mutex);
    EXPECT_EQ(ocr.screen->reads, 2);
  }
  EXPECT_EQ(commands.try_recv().error(), base::RecvError::Empty);
}

TEST_F(ScreenReaderTest, TheIntervalRunsFromThePassesStart) {
  // Each reading takes 2 s: the next pass starts 3 s after the reading ends, 5 s after the last started.
  show({"One", "Two"});
  {
    std::lock_guard lock(ocr.screen->mutex);
    ocr.screen->clock = &clock;
    ocr.screen->read_takes = std::chrono::seconds(2);
  }
  auto reader = screen_reader_start({.slides = true}, controls, ocr, clock);
  ASSERT_TRUE(reader);
  EXPECT_EQ(std::get<Command::ScreenText>(take().value).text, "One");
  clock.await_waiters(1);
  clock.advance(std::chrono::milliseconds(2999));
  clock.await_waiters(1);
  EXPECT_EQ(commands.try_recv().error(), base::RecvError::Empty);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(std::get<Command::ScreenText>(take().value).text, "Two");
}

TEST_F(ScreenReaderTest, DroppedBetweenReadingsItStopsWithoutWaitingOutTheInterval) {
  show({"Agenda"});
  auto reader = std::make_optional(screen_reader_start({.slides = true}, controls, ocr, clock));
  ASSERT_TRUE(*reader);
  EXPECT_EQ(std::get<Command::ScreenText>(take().value).text, "Agenda");
  clock.await_waiters(1);  // between readings, 5 s to go
  const base::SteadyTime before = clock.now();

  // The drop runs on a thread of its own so that a reader still waiting out its interval fails the test
  // instead of hanging it.
  std::promise<void> dropped;
  std::thread dropper([&] {
    reader.reset();
    dropped.set_value();
  });
  const bool returned = dropped.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!returned) clock.advance(std::chrono::seconds(5));  // lets the thread end so the test can
  dropper.join();
  EXPECT_TRUE(returned) << "the drop waited for the clock";
  EXPECT_EQ(clock.now(), before);
  std::lock_guard lock(ocr.screen->mutex);
  EXPECT_EQ(ocr.screen->reads, 1);
}

TEST(NoScreenOcr, ReadsNoLanguage) {
  NoScreenOcr ocr;
  const auto made = ocr.ocr_engine_for_language("ko-KR");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "the system's text recognition does not read ko-KR");
}

TEST(ScreenReadStart, ASystemThatCannotReadTellsThePagesAndTheSessionGoesOn) {
  app::core::testing::TestApp t;
  app::core::App& app = t.make();
  NoScreenOcr ocr;
  auto [tx, rx] = base::unbounded_channel<Command>();
  EXPECT_FALSE(screen_read_start(app, engine::Controls{.commands = tx}, false, true, "zh", ocr));
  const auto sent = t.emitter.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "engine");
  EXPECT_EQ(sent[0].payload, (nlohmann::json{{"kind", "notice"},
                                             {"notice", "screen-unavailable"},
                                             {"reason", "the system's text recognition does not read zh-Hans-CN"}}));
}

}  // namespace
}  // namespace tavro::app::engine_host
