#include "engine/watch/watch.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/fake_services.h"
#include "vad/testing/scripted_scorer.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A clock whose sleeps return at once and are counted, so that the body can run on the test's thread.
class CountingClock final : public base::Clock {
 public:
  base::SteadyTime now() const override { return base::SteadyTime{}; }
  base::WallTime wall_now() const override { return {}; }
  void sleep_until(base::SteadyTime) override { ++sleeps; }
  bool wait_until(std::unique_lock<std::mutex>&, std::condition_variable&, base::SteadyTime,
                  const std::function<bool()>& pred) override {
    return pred();
  }
  int sleeps = 0;
};

// One read of the scripted input: the statuses waiting before it, then its chunks (or the end mark).
struct Read {
  std::vector<InputStatus> statuses;
  std::vector<std::vector<float>> chunks;
  bool ended = false;
  std::function<void()> before;  // runs before the read, on the watcher's thread
};

struct InputScript {
  std::deque<Read> reads;
  std::function<void()> exhausted;  // runs when no read is left (the test ends the watcher there)
};

class ScriptedInput final : public AudioInput {
 public:
  explicit ScriptedInput(std::shared_ptr<InputScript> script) : script_(std::move(script)) {}
  AudioRead audio_input_read() override {
    if (script_->reads.empty()) {
      if (script_->exhausted) script_->exhausted();
      return {};
    }
    Read read = std::move(script_->reads.front());
    script_->reads.pop_front();
    return {.chunks = std::move(read.chunks), .ended = read.ended};
  }
  std::optional<InputStatus> audio_input_status() override {
    if (script_->reads.empty()) return std::nullopt;
    auto& read = script_->reads.front();
    if (read.before) std::exchange(read.before, nullptr)();
    if (read.statuses.empty()) return std::nullopt;
    InputStatus status = std::move(read.statuses.front());
    read.statuses.erase(read.statuses.begin());
    return status;
  }

 private:
  std::shared_ptr<InputScript> script_;
};

// The capture answers each open with the next scripted outcome: an error text, or an input over `script`.
class ScriptedCapture final : public AudioCapture {
 public:
  std::deque<std::optional<std::string>> failures;  // nullopt: open an input
  std::shared_ptr<InputScript> script = std::make_shared<InputScript>();
  std::function<void()> out_of_opens;
  int opens = 0;
  Result<std::unique_ptr<AudioInput>> audio_capture_open(const AudioSource&, bool dub) override {
    EXPECT_FALSE(dub);
    ++opens;
    std::optional<std::string> failure;
    if (!failures.empty()) {
      failure = failures.front();
      failures.pop_front();
    } else if (out_of_opens) {
      out_of_opens();
    }
    if (failure) return fail(ErrorKind::Unavailable, *failure);
    return std::make_unique<ScriptedInput>(script);
  }
};

std::vector<std::vector<float>> chunks(std::size_t count) {
  return std::vector<std::vector<float>>(count, std::vector<float>(512, 0.1f));
}

class WatchLoopTest : public ::testing::Test {
 protected:
  WatchLoopTest() {
    auto [commands_tx, commands_rx] = base::unbounded_channel<WatchCommand>();
    auto [reports_tx, reports_rx] = base::unbounded_channel<WatchReport>();
    commands = std::move(commands_tx);
    reports = std::move(reports_rx);
    inputs = WatchInputs{
        .commands = std::move(commands_rx),
        .reports = std::move(reports_tx),
        // 3 voiced frames start speech, 10 quiet ones end it
        .segmenter = vad::speech_segmenter_new({.start_ms = 96, .window_ms = 320, .end_ms = 320}, vad::kSegmenterIdle),
        .state = std::make_shared<std::atomic<std::uint8_t>>(0),
        .stop = stop};
    capture->script->exhausted = [this] { raise_flag(stop); };
  }

  // speech: `frames` frames of speech, then the detector answers silence.
  void speech(std::size_t frames) { probabilities->next.insert(probabilities->next.end(), frames, 1.0f); }

  std::vector<WatchReport> run() {
    WatchServices services{.capture = capture,
                           .make_detector = [this]() -> Result<vad::VoiceDetector> {
                             ++detectors;
                             if (detector_failures > 0) {
                               --detector_failures;
                               return fail(ErrorKind::Internal, "the voice detector could not be made");
                             }
                             return vad::voice_detector_with_scorer(
                                 std::make_unique<vad::testing::ScriptedScorer>(probabilities), {}, 1000, 12000);
                           },
                           .clock = &clock};
    watch_thread_body(std::move(inputs), services);
    std::vector<WatchReport> got;
    while (auto report = reports.try_recv()) got.push_back(std::move(*report));
    return got;
  }

  // states: records the state byte before each read.
  std::function<void()> note_state() {
    return [this] { states.push_back(state->load()); };
  }

  SharedFlag stop = make_flag(false);  // the body owns a share of it
  std::shared_ptr<ScriptedCapture> capture = std::make_shared<ScriptedCapture>();
  std::shared_ptr<vad::testing::ScoreScript> probabilities = std::make_shared<vad::testing::ScoreScript>();
  CountingClock clock;
  int detectors = 0;
  int detector_failures = 0;
  base::Sender<WatchCommand> commands;
  base::Receiver<WatchReport> reports;
  WatchInputs inputs;
  WatchStateByte state = nullptr;
  std::vector<std::uint8_t> states;
};

WatchReport problem(std::string text) { return {WatchReportKind::Problem, std::move(text)}; }
const WatchReport kStarted{WatchReportKind::SpeechStarted, ""};
const WatchReport kEnded{WatchReportKind::SpeechEnded, ""};

TEST_F(WatchLoopTest, AMissingMicrophoneIsTriedOnceASecond) {
  capture->failures = {"no microphone", "no microphone", "no microphone"};
  capture->out_of_opens = [this] { raise_flag(stop); };
  capture->script->reads.push_back({});
  EXPECT_THAT(run(), ElementsAre(problem("no microphone"), problem("no microphone"), problem("no microphone")));
  EXPECT_EQ(clock.sleeps, 3);
}

TEST_F(WatchLoopTest, SpeechStartsAndEndsWithItsReports) {
  state = inputs.state;
  speech(5);
  capture->script->reads = {
      {.statuses = {InputStatus{InputStatus::Started{.channels = 1, .rate = 48000, .name = "USB Mic"}}},
       .chunks = chunks(5),
       .before = note_state()},
      {.chunks = chunks(30), .before = note_state()},
      {.before = note_state()},
  };
  EXPECT_THAT(run(), ElementsAre(WatchReport{WatchReportKind::InputStarted, "USB Mic"}, kStarted, kEnded));
  EXPECT_THAT(states, ElementsAre(0, 1, 0));
  EXPECT_EQ(capture->opens, 1);
}

TEST_F(WatchLoopTest, ADemotedSpeechEndsWithoutAReport) {
  state = inputs.state;
  speech(5);
  capture->script->reads = {
      {.chunks = chunks(5)},
      {.before = [this] { watch_demote(commands); }},  // drained at the next pass's top
      {.chunks = chunks(30)},
      {.before = note_state()},
  };
  EXPECT_THAT(run(), ElementsAre(kStarted));
  EXPECT_THAT(states, ElementsAre(0));
}

TEST_F(WatchLoopTest, BeginWhileIdleMakesTheStateSpeakingWithoutAReport) {
  state = inputs.state;
  capture->script->reads = {
      {.before = [this] { watch_begin(commands); }},
      {.before = note_state()},
  };
  // The command is drained at the top of the pass after the one whose status look sent it.
  capture->script->reads[0].chunks = chunks(1);
  EXPECT_THAT(run(), IsEmpty());
  EXPECT_THAT(states, ElementsAre(1));
}

TEST_F(WatchLoopTest, InputProblemsAreReportedAndAnEndedInputIsReopened) {
  capture->script->reads = {
      {.statuses = {InputStatus{InputStatus::Permission{.system = false}},
                    InputStatus{InputStatus::AppAudio{.app = "Firefox"}},
                    InputStatus{InputStatus::Stopped{.message = "the microphone went away"}}},
       .chunks = chunks(2)},
      {.statuses = {InputStatus{InputStatus::Permission{.system = true}}}, .ended = true},
      {.statuses = {InputStatus{InputStatus::Started{.name = "recording"}}}},
  };
  EXPECT_THAT(run(),
              ElementsAre(problem("waiting for permission to record (Microphone)"), problem("the microphone went away"),
                          problem("waiting for permission to record (SystemAudio)"),
                          problem("audio capture stopped; restarting it"),
                          WatchReport{WatchReportKind::InputStarted, "recording"}));
  EXPECT_EQ(capture->opens, 2);
  EXPECT_EQ(clock.sleeps, 1);
}

TEST_F(WatchLoopTest, AnInputThatEndsMidSpeechLeavesNoSpeechForTheReopenedOne) {
  // Two frames of speech, then the input ends; the reopened input brings silence. A detector still in its
  // speech would give the third voiced frame the segmenter needs to start.
  speech(2);
  capture->script->reads = {
      {.chunks = chunks(2)},
      {.ended = true},
      {.chunks = chunks(1)},
  };
  EXPECT_THAT(run(), ElementsAre(problem("audio capture stopped; restarting it")));
  EXPECT_EQ(capture->opens, 2);
}

TEST_F(WatchLoopTest, WithNobodyListeningTheWatcherEndsAtTheNextSpeechReport) {
  reports.reset();
  speech(5);
  capture->script->reads = {
      {.statuses = {InputStatus{InputStatus::Started{.name = "USB Mic"}}}, .chunks = chunks(2)},
      {.chunks = chunks(4)},  // the start of speech cannot be reported: the watcher ends here
      {.before = [] { FAIL() << "read after the undeliverable report"; }},
  };
  capture->script->exhausted = nullptr;
  (void)run();
  EXPECT_EQ(capture->script->reads.size(), 1u);
}

TEST_F(WatchLoopTest, AFailedPushRebuildsTheDetectorAndCountsAsSilence) {
  probabilities->fail_next = true;
  speech(3);  // the failed frame takes none of these: the next three frames are speech
  capture->script->reads = {{.chunks = chunks(3)}, {.chunks = chunks(1)}};
  EXPECT_THAT(run(), ElementsAre(kStarted));
  EXPECT_EQ(detectors, 2);
}

TEST(WatchLoopEnd, ADetectorThatCannotBeBuiltEndsTheWatcherWithFailed) {
  struct Case {
    const char* name;
    int failures;  // of the detector builds
    bool fail_push;
  };
  for (const Case& c : {Case{"at the start", 1, false}, Case{"after a failed push", 1, true}}) {
    SCOPED_TRACE(c.name);
    auto [commands_tx, commands_rx] = base::unbounded_channel<WatchCommand>();
    auto [reports_tx, reports_rx] = base::unbounded_channel<WatchReport>();
    auto capture = std::make_shared<ScriptedCapture>();
    capture->script->reads = {{.chunks = chunks(1)}};
    auto probabilities = std::make_shared<vad::testing::ScoreScript>();
    probabilities->fail_next = c.fail_push;
    int builds = 0;
    int failures = c.failures;
    CountingClock clock;
    WatchServices services{.capture = capture,
                           .make_detector = [&]() -> Result<vad::VoiceDetector> {
                             ++builds;
                             if (builds > 1 || !c.fail_push) {
                               if (failures-- > 0)
                                 return fail(ErrorKind::Internal, "the voice detector could not be made");
                             }
                             return vad::voice_detector_with_scorer(
                                 std::make_unique<vad::testing::ScriptedScorer>(probabilities), {}, 1000, 12000);
                           },
                           .clock = &clock};
    watch_thread_body(WatchInputs{.commands = std::move(commands_rx),
                                  .reports = std::move(reports_tx),
                                  .segmenter = vad::speech_segmenter_new({96, 320, 320}, 0),
                                  .state = std::make_shared<std::atomic<std::uint8_t>>(0),
                                  .stop = make_flag(false)},
                      services);
    EXPECT_EQ(reports_rx.try_recv(), (WatchReport{WatchReportKind::Failed, "the voice detector could not be made"}));
    EXPECT_EQ(builds, c.fail_push ? 2 : 1);
  }
}

TEST(WatchHandle, TheStateByteReadsOnlyItsThreeStates) {
  Watch watch;
  watch.state = std::make_shared<std::atomic<std::uint8_t>>(0);
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {255, 0}};
  for (auto [stored, read] : cases) {
    watch.state->store(stored);
    EXPECT_EQ(watch_state(watch), read) << int(stored);
    EXPECT_EQ(watch_state(watch_reader(watch)), read) << int(stored);
  }
}

TEST(WatchHandle, DroppingTheHandleStopsTheThreadAndTheReaderSeesTheEnd) {
  auto capture = std::make_shared<ScriptedCapture>();
  capture->failures = {"no microphone", "no microphone"};
  auto script = std::make_shared<vad::testing::ScoreScript>();
  auto threads = std::make_shared<testing::FakeThreadStarter>();
  base::ManualClock clock;
  std::optional<WatchReader> reader;
  {
    auto watch = spawn_watch_thread(AudioSource{}, watch_segmenter_config(0), vad::kSegmenterSpeaking,
                                    {.capture = capture,
                                     .make_detector = [script]() -> Result<vad::VoiceDetector> {
                                       return vad::voice_detector_with_scorer(
                                           std::make_unique<vad::testing::ScriptedScorer>(script), {}, 1000, 12000);
                                     },
                                     .clock = &clock,
                                     .threads = threads});
    ASSERT_TRUE(watch);
    EXPECT_THAT(threads->started(), ElementsAre("tavro-watch"));
    EXPECT_EQ(watch_state(*watch), 1);
    reader = watch_reader(*watch);
    clock.await_waiters(1);  // the watcher pauses a second after the failed open
    raise_flag(watch->stop);
    clock.advance(std::chrono::seconds(1));
  }  // the handle joins the thread
  EXPECT_EQ(capture->opens, 1);
  EXPECT_EQ(reader->reports.try_recv(), problem("no microphone"));
  auto next = reader->reports.try_recv();
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error(), base::RecvError::Closed);
  EXPECT_EQ(watch_state(*reader), 1);  // the last state stays
}

TEST(WatchHandle, ARefusedThreadIsAnError) {
  auto threads = std::make_shared<testing::FakeThreadStarter>();
  threads->refuse("tavro-watch");
  auto watch = spawn_watch_thread(AudioSource{}, watch_segmenter_config(5), 0, {.threads = threads});
  ASSERT_FALSE(watch);
  EXPECT_EQ(watch.error().message, "failed to start the watcher thread: failed to start a thread");
}

TEST(WatchHandle, TheSilenceThatEndsSpeechIsCountedInMinutes) {
  EXPECT_EQ(watch_segmenter_config(0).end_ms, 60000u);
  EXPECT_EQ(watch_segmenter_config(5).end_ms, 300000u);
  EXPECT_EQ(watch_segmenter_config(90).end_ms, 3600000u);
  EXPECT_EQ(watch_segmenter_config(5).start_ms, 1500u);
  EXPECT_EQ(watch_segmenter_config(5).window_ms, 4000u);
}

}  // namespace
}  // namespace tavro::engine
