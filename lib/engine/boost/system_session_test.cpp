// The restart loop over a scripted host recognizer, its sleeps on a manual clock.
#include "engine/boost/system_session.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;
using Kind = StreamEvent::Kind;

// ScriptedStream: hands out its events in order, then nothing (after a short real pause).
class ScriptedStream final : public RecognitionStream {
 public:
  explicit ScriptedStream(std::vector<StreamEvent> events) : events_(events.begin(), events.end()) {}
  // Ignores the wait it is given and sleeps 1 ms of real time once it has run dry, so that the
  // loop gets back to its flags without a busy spin.
  std::optional<StreamEvent> next_event(base::Duration) override {
    if (events_.empty()) {
      std::this_thread::sleep_for(1ms);
      return std::nullopt;
    }
    StreamEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
  }

 private:
  std::deque<StreamEvent> events_;
};

// ScriptedHost: each start hands out the next script as a stream while available; no sound for Boost.
class ScriptedHost final : public SystemRecognizer {
 public:
  explicit ScriptedHost(std::vector<std::vector<StreamEvent>> scripts) : scripts_(scripts.begin(), scripts.end()) {}
  std::atomic<bool> available{true};
  Result<std::unique_ptr<RecognitionStream>> start(std::string_view language,
                                                   std::span<const std::string> others) override {
    std::lock_guard lock(mutex_);
    // Recorded before the check below, so starts that find the host unavailable are in the list as
    // well.
    started_.emplace_back(std::string(language), std::vector<std::string>(others.begin(), others.end()));
    // A null stream sends the loop into its wait; the script stays in the queue for a later start.
    if (!available || scripts_.empty()) return nullptr;
    auto stream = std::make_unique<ScriptedStream>(std::move(scripts_.front()));
    scripts_.pop_front();
    return stream;
  }
  bool is_available() override { return available; }
  std::string name() const override { return "Host speech"; }
  // Gives a copy under the lock, since the loop may be adding a start at the same time.
  std::vector<std::pair<std::string, std::vector<std::string>>> started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::vector<StreamEvent>> scripts_;
  std::vector<std::pair<std::string, std::vector<std::string>>> started_;
};

// Runs the loop on a thread of its own and reads the other ends of its channels. The loop's sleeps
// end only when a test advances clock_, while the waits of next and next_line are real time. The
// loop works on references to the host, the config and the links, so a test changes config_ only
// while no loop runs.
class SystemSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.pack = {.source = "en", .target = "ko"};
    auto [events, event_rx] = base::unbounded_channel<Event>();
    auto [commands, command_rx] = base::unbounded_channel<Command>();
    events_ = std::move(event_rx);
    commands_ = std::move(command_rx);
    links_.events = std::move(events);
    links_.commands = std::move(commands);
    links_.stop = make_flag(false);
    links_.finishing = make_flag(false);
    links_.paused = make_flag(false);
  }
  void TearDown() override { finish(); }

  void run(ScriptedHost& host) {
    loop_ = std::thread([this, &host] {
      // Starting at 7 shows that the numbers come from the option and not from 0.
      recognizer_restart_loop(host, config_, links_, {.clock = &clock_, .first_line_id = 7});
      ended_ = true;
    });
  }
  // finish: stops the loop, moving the clock on for a loop that sleeps.
  void finish() {
    // A second call does nothing more, as the thread is joined by then; TearDown relies on this
    // after tests that finish by themselves.
    raise_flag(links_.stop);
    if (!loop_.joinable()) return;
    while (!ended_) {
      clock_.advance(1s);
      std::this_thread::sleep_for(1ms);
    }
    loop_.join();
  }

  // next: the next event (ten seconds of real time at most).
  std::optional<Event> next() {
    auto event = events_.recv_for(10s);
    if (!event) return std::nullopt;
    return std::move(*event);
  }
  std::optional<FinishedLine> next_line() {
    auto command = commands_.recv_for(10s);
    if (!command) return std::nullopt;
    auto* line = std::get_if<Command::Line>(&command->value);
    if (!line) return std::nullopt;
    return line->line;
  }

  SessionConfig config_;
  RecognitionLinks links_;
  base::Receiver<Event> events_;
  base::Receiver<Command> commands_;
  base::ManualClock clock_;
  std::thread loop_;
  // Set by the loop's thread after its last step; until then finish keeps moving the clock.
  std::atomic<bool> ended_{false};
};

Event status(SessionStatus value) { return status_event(std::move(value)); }
Event listening() { return status(SessionStatus::Listening{.device = "Host speech"}); }
Event partial(std::uint64_t id, std::string text, Lang lang = {.source = "en", .target = "ko"}) {
  return Event::Partial{.id = id, .source = {}, .tail = std::move(text), .lang = std::move(lang)};
}

// The first start gives no stream, so the loop reports waiting, sleeps 1 s and then polls every
// 200 ms. Once the host is available, a later start gets the script that the first one left in the
// queue, and the partial arrives trimmed.
TEST_F(SystemSessionTest, AnUnavailableRecognizerWaitsAndStartsOnceItIsAvailable) {
  ScriptedHost host({{{.kind = Kind::Partial, .text = "  hello  "}}});
  host.available = false;
  run(host);
  EXPECT_EQ(next(), status(SessionStatus::Waiting{.reason = std::string(kNotAvailable)}));
  // Waits until the loop sleeps: a clock moved too early would not count towards that sleep.
  clock_.await_waiters(1);
  clock_.advance(1s);  // the first wait
  for (int poll = 0; poll < 3; ++poll) {
    clock_.await_waiters(1);
    clock_.advance(200ms);
  }
  clock_.await_waiters(1);
  host.available = true;  // while the loop sleeps, so that it finds out at its next poll
  clock_.advance(200ms);
  EXPECT_EQ(next(), listening());
  EXPECT_EQ(next(), partial(7, "hello"));
  finish();
  // The stop found the partial still showing.
  EXPECT_EQ(next(), Event(Event::Discard{.id = 7}));
}

// Number 7 is used up by the discard, so the restart begins with 8, and the finished line keeps
// the number of its partial.
TEST_F(SystemSessionTest, AStopWithAPartialShowingDiscardsItAndTheRestartTakesTheNextLineNumber) {
  ScriptedHost host({{{.kind = Kind::Partial, .text = "half a"}, {.kind = Kind::Stopped, .text = "network"}},
                     {{.kind = Kind::Partial, .text = "again"}, {.kind = Kind::Final, .text = " again we go "}}});
  run(host);
  EXPECT_EQ(next(), listening());
  EXPECT_EQ(next(), partial(7, "half a"));
  EXPECT_EQ(next(), Event(Event::Discard{.id = 7}));
  // The discard is sent before the sleep begins, so having read it does not yet mean that the loop
  // is asleep.
  clock_.await_waiters(1);
  EXPECT_EQ(events_.size(), 0u);  // nothing restarts before the 500 ms are over
  clock_.advance(kRestartAfter);
  EXPECT_EQ(next(), listening());
  EXPECT_EQ(next(), partial(8, "again"));
  auto line = next_line();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "again we go");
  EXPECT_EQ(line->line_id, 8u);
  EXPECT_FALSE(line->language);
  EXPECT_EQ(host.started().size(), 2u);
}

TEST_F(SystemSessionTest, AFailureEndsTheSessionWithItsText) {
  ScriptedHost host({{{.kind = Kind::Partial, .text = "so"}, {.kind = Kind::Failed, .text = "no microphone"}}});
  run(host);
  EXPECT_EQ(next(), listening());
  EXPECT_EQ(next(), partial(7, "so"));
  EXPECT_EQ(next(), Event(Event::Discard{.id = 7}));
  EXPECT_EQ(next(), session_failure("no microphone"));
  // No flag is raised: the join returns only because the failure ended the loop by itself.
  loop_.join();
}

// The finals take the numbers 7 to 11 in order: the first is kept, the next three are dropped and
// the Korean one is the last. Events and lines come through separate channels, so the test reads
// each in its own order.
TEST_F(SystemSessionTest, AnUnhandledLanguageIsNoticedOnceAndShortLinesStayInThePreviousLanguage) {
  config_.detect_language = true;
  ScriptedHost host({{
      {.kind = Kind::Unsupported, .text = "ja-JP"},
      {.kind = Kind::Partial, .text = "ignored while unsupported"},
      {.kind = Kind::Final, .text = "hai"},                            // short: kept in the previous language
      {.kind = Kind::Final, .text = "a long line in japanese"},        // dropped, with the notice
      {.kind = Kind::Final, .text = "another long line in japanese"},  // dropped, no second notice
      {.kind = Kind::Final, .text = "hai"},                            // the notice went out: dropped
      {.kind = Kind::Language, .text = "ko"},                          // the target: kept as is
      {.kind = Kind::Final, .text = "안녕하세요 여러분 반갑습니다"},
  }});
  run(host);
  EXPECT_EQ(next(), listening());
  auto kept = next_line();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text, "hai");
  EXPECT_EQ(kept->line_id, 7u);
  EXPECT_FALSE(kept->language);
  // Coming right after listening, this also shows that the partial was not sent.
  EXPECT_EQ(next(), notice_event(Notice::OtherLanguage{.language = "ja"}));
  auto korean = next_line();
  ASSERT_TRUE(korean);
  EXPECT_EQ(korean->line_id, 11u);  // the dropped lines were counted
  EXPECT_EQ(korean->language, "ko");
  finish();
  // Neither a second notice nor a discard, as no partial was ever showing.
  EXPECT_EQ(events_.try_recv().has_value(), false);
  ASSERT_FALSE(host.started().empty());
  EXPECT_EQ(host.started().front().first, "en");
}

// Case, region and separator do not matter to the match: "EN-us" is the source en and "ko_KR" the
// target ko. A language that the session does not name comes out as unsupported here.
TEST(StreamLanguage, CodesAreMappedAgainstTheSession) {
  SessionConfig config;
  config.pack = {.source = "en", .target = "ko"};
  config.extra_languages = {"es"};
  EXPECT_EQ(stream_language(config, "EN-us").kind, LineLanguage::Kind::Source);
  EXPECT_EQ(stream_language(config, "ko_KR"), (LineLanguage{.kind = LineLanguage::Kind::AsIs, .code = "ko"}));
  EXPECT_EQ(stream_language(config, "es"), (LineLanguage{.kind = LineLanguage::Kind::AsIs, .code = "es"}));
  EXPECT_EQ(stream_language(config, "fr").kind, LineLanguage::Kind::Unsupported);
}

// The source is left out by its whole code and not by its base, so "en-US" still lists "en" among
// the others.
TEST_F(SystemSessionTest, EachStartNamesTheRoutedLanguagesOtherThanExactlyTheSource) {
  struct Case {
    const char* source;
    bool detect;
    std::vector<std::string> others;
  };
  const Case cases[] = {
      {"en", false, {}},                                // others are not wanted
      {"en", true, {"ko", "es", "zh", "ja"}},           // the source itself is left out
      {"en-US", true, {"en", "ko", "es", "zh", "ja"}},  // only exactly the source is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + (c.detect ? " detecting" : ""));
    config_.pack = {.source = c.source, .target = "ko"};
    config_.detect_language = c.detect;
    // The cases share one fixture, and the finish of the case before has left ended_ true and the
    // stop flag raised; with either kept, the next loop would end at once or be joined without
    // moving the clock.
    ended_ = false;
    links_.stop = make_flag(false);
    ScriptedHost host({{{.kind = Kind::Partial, .text = "so"}}});
    run(host);
    EXPECT_EQ(next(), listening());
    // Joins the loop before `host`, which it refers to, goes out of scope.
    finish();
    // Drops what this case left over, such as its partial and discard, so that the next case reads
    // its own listening first.
    while (events_.try_recv()) {
    }
    ASSERT_FALSE(host.started().empty());
    EXPECT_EQ(host.started().front().first, c.source);
    EXPECT_EQ(host.started().front().second, c.others);
  }
}

}  // namespace
}  // namespace tavro::engine
