// My speech over a test App with fake runs (threads that publish what the test gives them and wait for their
// stop flag), a fake camera painter and a fake reader: who takes it, what each window and the camera hear, how
// runs are replaced, restarted for the meeting, halted, and given up for the meeting's captions.
#include "assist/my_speech/my_speech.h"

#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assist/camera/camera_state.h"
#include "assist/my_speech/my_speech_voice.h"
#include "assist/my_speech/wait_while.h"
#include "core/testing/core_settings_followers.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"

namespace tavro::app::assist {
namespace {

using core::testing::FakeEmitter;
using nlohmann::json;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

// CountingCamera: a running camera painter that counts what it is asked.
class CountingCamera final : public CameraWriter {
 public:
  bool in_use() const override { return false; }
  bool no_webcam() const override { return true; }
  std::optional<std::string> webcam() const override { return std::nullopt; }
  // The fake run publishes its script on its own thread, so captions can arrive there while the
  // test thread works on the same camera; the mutex guards the list for that reason.
  void show_caption(const std::string& text) override {
    std::lock_guard lock(mutex);
    shown.push_back(text);
  }
  void clear_caption() override {
    std::lock_guard lock(mutex);
    ++cleared;
  }
  std::mutex mutex;
  std::vector<std::string> shown;
  int cleared = 0;
};

// Tests put this in `script` as the record that marks a run as listening, then look for the same
// object in the state slot and in a window that catches up later.
const json kListening = {{"kind", "state"}, {"state", "listening"}, {"device", "gpu"}};
// A finished line of one's own. The "my-speech" event carries it unchanged, while "my-line"
// carries a cut-down form in which "source" becomes "said" and the tail and target are dropped.
const json kLine = {{"kind", "line"}, {"id", 2},           {"source", "안녕하세요"},
                    {"tail", ""},     {"target", "Hello"}, {"mine", true}};

// The lambdas in `runs` capture the fixture and read its members when they are called, not when
// they are made. A test can therefore set `fit`, `on_gpu` or `reader_code` after construction, as
// long as it does so before the call that reads them.
class MySpeechTest : public ::testing::Test {
 protected:
  MySpeechTest() {
    runs = MySpeechRuns{
        .setup = [this](core::App&, const settings::Settings&) -> Result<engine::SessionConfig> {
          engine::SessionConfig config;
          // Without this the accelerator keeps its default, which a restart treats as the
          // processor and refuses to run on.
          if (on_gpu) config.accelerator = runtime::Cuda{};
          // These three are switched on so that the meeting-only test can prove the restart
          // switches them off; left at false they would prove nothing.
          config.follow_other_language = true;
          config.drafting_flag = true;
          config.speed_notice_flag = true;
          return config;
        },
        .run_thread =
            [this](core::App& app, engine::SessionConfig config, MySpeechRunContext context) {
              {
                // The inner scope releases the mutex before the run publishes and waits. Held any
                // longer, it would block runs_started() until the run was stopped.
                std::lock_guard lock(mutex);
                configs.push_back(config);
              }
              for (const json& record : script) my_speech_publish(app, context.state, context.takers, record);
              // Blocks while the flag is false, so the fake run lives until it is stopped. An
              // atomic wait needs a notify as well as the store of true; a store alone may leave
              // the thread asleep.
              context.stop->wait(false);
            },
        .preview_thread =
            [this](core::App&, MySpeechRunContext context) {
              // Previews have their own counter and add no config, so runs_started() counts real
              // runs only.
              ++previews;
              context.stop->wait(false);
            },
        .memory_fit =
            [this](core::App&, const engine::SessionConfig&) {
              // Counting the questions lets a test tell "asked, and it fits" from "not asked at
              // all", which would otherwise look the same from outside.
              ++fit_asked;
              return fit;
            },
        .reader_start = [this](core::App&, const settings::Settings&,
                               VoiceReport report) -> Result<std::shared_ptr<core::ReadAloudReader>> {
          // A refusal returns before anything is reported, so the "failed" voice record that the
          // read-aloud test expects has to come from my_speech_voice_apply itself.
          if (reader_code) return fail(ErrorKind::InvalidInput, *reader_code);
          report({{"kind", "voice"}, {"state", "on"}, {"own", false}});
          auto reader = std::make_shared<core::ReadAloudReader>();
          // Counts readers that have ended. The voice-change test expects 0 after a replacement
          // while it still holds its own pointer to the first reader.
          reader->end = [this] { ++readers_ended; };
          return reader;
        },
    };
  }

  // Has to come before window_run(), me() and takers(), which all dereference `t.app`. It also
  // puts the counting camera in the writer slot, so that captions and clears are counted.
  core::App& make(settings::Settings s = settings::settings_default()) {
    core::App& app = t.make_with(std::move(s));
    camera_state(app.state()).writer.replace(camera);
    return app;
  }

  core::MySpeech& me() { return t.app->state().assist.my_speech; }

  // window_run: `label` takes my speech and a run for it starts (as the start command does).
  void window_run(std::string_view label) {
    // A fatal assertion in a helper leaves only the helper: if the take is refused, no run is
    // spawned, but the calling test carries on.
    ASSERT_TRUE(my_speech_take(*t.app, label));
    // The config is handed over ready made, so this first run starts even in the "on the
    // processor" case, where the later restart does not.
    my_speech_spawn(*t.app, runs, engine::SessionConfig{});
  }

  // await: the events sent so far once `count` were (or the emitter's patience ran out).
  std::vector<FakeEmitter::Sent> await(std::size_t count) {
    (void)t.emitter.await_sent(count);
    return t.emitter.sent();
  }

  // Keeps the sending order and mixes all targets; a test that cares about one window filters by
  // `target` itself.
  std::vector<FakeEmitter::Sent> sent_as(std::string_view event) {
    std::vector<FakeEmitter::Sent> out;
    for (auto& sent : t.emitter.sent())
      if (sent.event == event) out.push_back(sent);
    return out;
  }

  std::size_t runs_started() {
    std::lock_guard lock(mutex);
    return configs.size();
  }

  // await_runs: waits until `count` real runs have started.
  void await_runs(std::size_t count) {
    // Polls for at least 30 seconds in the worst case, then the assertion reads the count again.
    // It accepts more runs than asked for, so tests that need an exact number compare
    // runs_started() afterwards.
    for (int i = 0; i < 30'000 && runs_started() < count; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_GE(runs_started(), count);
  }

  std::set<std::string, std::less<>> takers() { return me().takers->copy(); }

  // Run threads use the fixture's mutex, configs and script, so they have to be stopped before any
  // member is destroyed, which happens after this body. `t.app` is null in tests that build their
  // own apps and never call make().
  ~MySpeechTest() override {
    if (t.app) my_speech_halt(*t.app);
  }

  core::testing::TestApp t;
  MySpeechRuns runs;
  std::shared_ptr<CountingCamera> camera = std::make_shared<CountingCamera>();
  // The run thread reads this without a lock, so fill it before the run is spawned.
  std::vector<json> script;
  bool on_gpu = true;
  // The default value means that the run fits; a test assigns a Short to say otherwise.
  engine::MemoryFit fit;
  std::optional<std::string> reader_code;
  std::atomic<int> fit_asked{0};
  std::atomic<int> previews{0};
  std::atomic<int> readers_ended{0};
  // Guards `configs` alone. The counters are atomic and the camera has a mutex of its own.
  std::mutex mutex;
  std::vector<engine::SessionConfig> configs;
};

TEST_F(MySpeechTest, OnlyTheSpeakWindowTheRoomAndTheMeetingTakeMySpeechAndTheRoomSharesTheMicrophone) {
  make();
  struct Case {
    std::string_view label;
    bool taken;
  };
  // Labels are matched exactly, so "Speak" is refused although "speak" is accepted.
  for (const Case c : {Case{"speak", true}, Case{"room", true}, Case{"meeting", true}, Case{"settings", false},
                       Case{"", false}, Case{"Speak", false}, Case{"captions", false}}) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(my_speech_take(*t.app, c.label), c.taken);
    EXPECT_EQ(takers().contains(c.label), c.taken);
    EXPECT_EQ(t.app->state().mic_share->share_on.load(), c.label == "room");
    // Also called for the labels that were refused, which shows that ending a taker that never
    // took my speech does no harm.
    my_speech_end(*t.app, runs, c.label);
    EXPECT_TRUE(takers().empty());
    EXPECT_FALSE(t.app->state().mic_share->share_on.load());
  }
  // Taking my speech only records the taker and the microphone sharing: no run starts and no
  // window hears anything until a run is spawned.
  EXPECT_TRUE(sent_as("my-speech").empty());
  EXPECT_EQ(runs_started(), 0u);
}

TEST_F(MySpeechTest, EachWindowTakerGetsTheRecordsInOrderTheCameraOnceAndTheRoomAndCaptionsTheWordsAsSaid) {
  make();
  // The words as said go to the windows that draw them beside the meeting's lines, and to no other.
  for (std::string_view label : {"settings", "room", "speak", "captions"}) {
    assets::WindowOpening opening;
    opening.decl.label = std::string(label);
    ASSERT_TRUE(t.windows.create(opening));
  }
  struct Case {
    std::vector<std::string_view> takers;
    // Takers are kept in a sorted set, so the order here is alphabetical and not the order of
    // taking: "speak" then "room" is heard as "room", "speak". The meeting is a taker that gets no
    // event.
    std::vector<std::string> windows;  // who gets "my-speech", in order
    std::size_t camera_shown;
  };
  // The camera count is 1 exactly in the two cases where "speak" is among the takers, however many
  // other takers there are.
  const Case cases[] = {
      {{"meeting"}, {}, 0},
      {{"speak", "meeting"}, {"speak"}, 1},
      {{"speak", "room"}, {"room", "speak"}, 1},
      {{"room"}, {"room"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows.size());
    for (std::string_view label : c.takers) ASSERT_TRUE(my_speech_take(*t.app, label));
    // The emitter and the camera keep everything from earlier cases, so each case looks only at
    // what was added after these marks.
    const std::size_t before = t.emitter.sent().size();
    const std::size_t shown_before = camera->shown.size();
    // Published straight from the test thread with no run behind it, so the events can be read as
    // soon as the call returns.
    my_speech_publish(*t.app, me().state, me().takers, kLine);
    const auto all = t.emitter.sent();
    std::vector<std::string> windows;
    std::vector<std::string> said_to;
    for (std::size_t i = before; i < all.size(); ++i) {
      if (all[i].event == "my-speech") {
        windows.push_back(all[i].target);
        EXPECT_EQ(all[i].payload, kLine);
      }
      if (all[i].event == "my-line") {
        said_to.push_back(all[i].target);
        EXPECT_EQ(all[i].payload, (json{{"kind", "line"}, {"id", 2}, {"said", "안녕하세요"}, {"mine", true}}));
      }
    }
    EXPECT_EQ(windows, c.windows);
    // The same in every case, even for "speak" with "meeting" where the room is not a taker: the
    // words as said follow the windows that are open, not the takers. The open settings and speak
    // windows get none.
    EXPECT_THAT(said_to, ElementsAre("room", "captions"));
    EXPECT_EQ(camera->shown.size() - shown_before, c.camera_shown);
    for (std::string_view label : c.takers) my_speech_end(*t.app, runs, label);
  }
}

TEST_F(MySpeechTest, APublishedStateIsKeptAndASecondWindowCatchesUpWithTheStateThenTheVoiceWithoutANewRun) {
  settings::Settings s = settings::settings_default();
  s.my_speech_speak = true;
  make(s);
  script = {kListening};
  window_run("speak");
  await_runs(1);
  // The fake reader reports "on" during this call, which fills the voice slot that the replay
  // below reads.
  my_speech_voice_apply(*t.app, runs);
  ASSERT_TRUE(my_speech_running(*t.app));
  EXPECT_EQ(me().state->copy(), kListening);

  ASSERT_TRUE(my_speech_take(*t.app, "room"));
  ASSERT_TRUE(my_speech_running(*t.app));
  // Sends the two kept records to this one window, the state first and the voice second. Joining
  // needs only a take and a replay, so the run count stays at 1.
  my_speech_replay(*t.app, "room");
  std::vector<json> to_room;
  for (const auto& sent : sent_as("my-speech"))
    if (sent.target == "room") to_room.push_back(sent.payload);
  EXPECT_THAT(to_room, ElementsAre(kListening, json{{"kind", "voice"}, {"state", "on"}, {"own", false}}));
  EXPECT_EQ(runs_started(), 1u);
}

TEST_F(MySpeechTest, AFailedStateStopsCountingAsRunningThoughTheThreadGoesOn) {
  make();
  window_run("speak");
  await_runs(1);
  EXPECT_TRUE(my_speech_running(*t.app));
  // The extra fields are laid beside "kind", "state" and "code" in one flat record, as the payload
  // below shows.
  my_speech_fail(*t.app, "no-room", {{"free_mb", 900}, {"needed_mb", 1600}});
  // The fake thread is still waiting for its stop flag here, so a live thread alone does not count
  // as running; the failed state decides.
  EXPECT_FALSE(my_speech_running(*t.app));
  const auto to_speak = sent_as("my-speech");
  ASSERT_FALSE(to_speak.empty());
  EXPECT_EQ(to_speak.back().payload,
            (json{{"kind", "state"}, {"state", "failed"}, {"code", "no-room"}, {"free_mb", 900}, {"needed_mb", 1600}}));
}

TEST_F(MySpeechTest, TheSpeakWindowLeavingWhileTheRoomStaysPausesTheCameraAndTheRunGoesOn) {
  make();
  window_run("speak");
  ASSERT_TRUE(my_speech_take(*t.app, "room"));
  await_runs(1);
  const int cleared = camera->cleared;
  my_speech_end(*t.app, runs, "speak");
  // Counted from a mark taken after the start, because only the one clear caused by the speak
  // window leaving matters.
  EXPECT_EQ(camera->cleared, cleared + 1);
  EXPECT_TRUE(my_speech_running(*t.app));
  EXPECT_EQ(runs_started(), 1u);
  EXPECT_TRUE(t.app->state().mic_share->share_on.load());
}

TEST_F(MySpeechTest, TheLastWindowLeavingTheMeetingTurnsAWindowRunIntoAMeetingOnlyRun) {
  make();
  window_run("speak");
  ASSERT_TRUE(my_speech_take(*t.app, "meeting"));
  await_runs(1);
  // The meeting is now the only taker, so the window run is replaced by a second run whose config
  // is built by `setup` and then adjusted.
  my_speech_end(*t.app, runs, "speak");
  await_runs(2);
  ASSERT_TRUE(my_speech_running(*t.app));
  EXPECT_TRUE(me().meeting_only.load());
  // Held to the end of the test, because `config` refers into the vector that run threads append
  // to.
  std::lock_guard lock(mutex);
  const engine::SessionConfig& config = configs.back();
  EXPECT_TRUE(config.meeting_only);
  EXPECT_FALSE(config.follow_other_language);
  EXPECT_FALSE(config.drafting_flag);
  EXPECT_FALSE(config.speed_notice_flag);
  EXPECT_EQ(config.speed_tier, static_cast<std::uint8_t>(engine::SpeedTier::Slow));
  // The fake `setup` fills none of these four, so the values must have been put in by the restart.
  // The microphone share is the app's own, so the run follows later changes of its flag.
  EXPECT_EQ(config.hush, t.app->state().hush);
  EXPECT_EQ(config.mic_share, t.app->state().mic_share);
  EXPECT_EQ(config.meeting_link, me().meeting_link);
  EXPECT_EQ(config.meeting_link_role, engine::MeetingLinkRole::OwnSpeech);
}

TEST_F(MySpeechTest, AMeetingOnlyRunIsLeftAloneWhenAWindowThatJoinedItLeaves) {
  make();
  ASSERT_TRUE(my_speech_take(*t.app, "meeting"));
  // With the meeting as sole taker this starts a meeting-only run directly, without a window run
  // before it.
  my_speech_restart(*t.app, runs);
  await_runs(1);
  ASSERT_TRUE(me().meeting_only.load());
  ASSERT_TRUE(my_speech_take(*t.app, "room"));
  // The meeting is again the only taker, as in the test before, but the run is already
  // meeting-only, so it is kept and the count stays at 1.
  my_speech_end(*t.app, runs, "room");
  EXPECT_TRUE(my_speech_running(*t.app));
  EXPECT_EQ(runs_started(), 1u);
}

struct RestartCase {
  const char* what;
  bool on_gpu;
  bool meeting_alive;
  engine::MemoryFit fit;
  // Whether a second run is expected once the speak window leaves; the first one starts in every
  // case.
  bool runs;
};

class MySpeechRestart : public MySpeechTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(MySpeechRestart, RunsOnlyOnAGraphicsCardAndOnlyWhenItFitsBesideALiveMeeting) {
  const RestartCase& c = GetParam();
  on_gpu = c.on_gpu;
  fit = c.fit;
  make();
  std::optional<core::testing::HeldHost> meeting;
  // Holds the engine slot for the rest of the test body, so the meeting still counts as alive when
  // the speak window leaves.
  if (c.meeting_alive) meeting.emplace(t.app->state().engine);
  window_run("speak");
  ASSERT_TRUE(my_speech_take(*t.app, "meeting"));
  await_runs(1);
  const int cleared = camera->cleared;
  my_speech_end(*t.app, runs, "speak");
  if (c.runs) await_runs(2);
  EXPECT_EQ(runs_started(), c.runs ? 2u : 1u);
  EXPECT_EQ(my_speech_running(*t.app), c.runs);
  // The processor is ruled out before memory is looked at, and without a live meeting there is
  // nothing to fit beside. That is why the "no meeting" case runs although its fit is short.
  EXPECT_EQ(fit_asked.load(), c.meeting_alive && c.on_gpu ? 1 : 0);
  // The speak window's leaving pauses the camera; a restart that finds nothing halts, which pauses it again.
  EXPECT_EQ(camera->cleared, cleared + (c.runs ? 1 : 2));
  // A restart that is not possible ends quietly; the windows are not told of a failure.
  for (const auto& sent : sent_as("my-speech")) EXPECT_NE(sent.payload.value("state", ""), "failed");
}

// Unknown memory counts against starting a run beside the meeting, yet it does not make a running
// one give way, as the captions test shows.
const engine::MemoryFit kUnknown{engine::MemoryFit::Short{.known = false}};
const engine::MemoryFit kShort{engine::MemoryFit::Short{.known = true, .free_mb = 900, .needed_mb = 1600}};

// Names come from the index because gtest allows only letters, digits and underscores there, and
// the case descriptions contain spaces and colons.
INSTANTIATE_TEST_SUITE_P(Cases, MySpeechRestart,
                         ::testing::Values(RestartCase{"on the processor", false, false, {}, false},
                                           RestartCase{"no meeting: memory not asked", true, false, kShort, true},
                                           RestartCase{"fits beside the meeting", true, true, {}, true},
                                           RestartCase{"unknown memory beside the meeting", true, true, kUnknown,
                                                       false},
                                           RestartCase{"short beside the meeting", true, true, kShort, false}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(MySpeechTest, TheLastTakerLeavingClearsTheRunTheReaderAndBothSlots) {
  settings::Settings s = settings::settings_default();
  s.my_speech_speak = true;
  make(s);
  script = {kListening};
  window_run("room");
  await_runs(1);
  my_speech_voice_apply(*t.app, runs);
  ASSERT_NE(me().reader->copy(), nullptr);
  ASSERT_TRUE(me().voice->copy());
  const std::size_t sent = sent_as("my-speech").size();
  my_speech_end(*t.app, runs, "room");
  EXPECT_FALSE(my_speech_running(*t.app));
  EXPECT_FALSE(me().run.has_value());
  EXPECT_EQ(me().reader->copy(), nullptr);
  EXPECT_EQ(readers_ended.load(), 1);
  EXPECT_FALSE(me().state->copy());
  EXPECT_FALSE(me().voice->copy());
  EXPECT_FALSE(t.app->state().mic_share->share_on.load());
  EXPECT_EQ(sent_as("my-speech").size(), sent);  // a halt sends no "my-speech"
}

TEST_F(MySpeechTest, ANewRunReplacesTheOldOneWhichIsJoinedFirst) {
  make();
  script = {kListening};
  window_run("speak");
  await_runs(1);
  // Copies the shared stop flag under the run mutex. The spawn below replaces the run that holds
  // it, so only this copy lets the test still read the flag afterwards.
  const std::shared_ptr<std::atomic<bool>> first_stop = [&] {
    std::lock_guard lock(me().run_mutex);
    return me().run->stop;
  }();
  my_speech_preview_spawn(*t.app, runs);
  // Already set when the spawn returns, so the old run was told to stop before the new one took
  // its place.
  EXPECT_TRUE(first_stop->load());
  for (int i = 0; i < 30'000 && previews.load() == 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(previews.load(), 1);
  EXPECT_FALSE(me().state->copy());  // the old run's state went with it
  EXPECT_FALSE(me().meeting_only.load());
}

TEST_F(MySpeechTest, MySpeechGivesWayToTheMeetingsCaptionsOnlyWhenTheyAreKnownNotToFit) {
  struct Case {
    const char* what;
    engine::MemoryFit fit;
    bool halts;
  };
  const Case cases[] = {
      {"fits", {}, false},
      {"free memory unknown", engine::MemoryFit{engine::MemoryFit::Short{.known = false}}, false},
      {"short", engine::MemoryFit{engine::MemoryFit::Short{.known = true, .free_mb = 900, .needed_mb = 1600}}, true},
  };
  make();
  core::AssistHooks hooks;
  my_speech_hooks_add(hooks, runs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The hooks were added once before the loop, but the fake memory check reads this member on
    // each call, so every case gets its own answer.
    fit = c.fit;
    window_run("speak");
    ASSERT_TRUE(my_speech_running(*t.app));
    const std::size_t sent = sent_as("my-speech").size();
    // Runs on the test thread, and its effects are checked without waiting: a halt has to be
    // complete when the hook returns.
    hooks.give_way(*t.app, engine::SessionConfig{});
    EXPECT_EQ(my_speech_running(*t.app), !c.halts);
    const auto after = sent_as("my-speech");
    if (c.halts) {
      ASSERT_EQ(after.size(), sent + 1);
      EXPECT_EQ(after.back().target, "speak");
      EXPECT_EQ(after.back().payload, (json{{"kind", "state"}, {"state", "failed"}, {"code", "meeting-first"}}));
      EXPECT_FALSE(me().run.has_value());
    } else {
      EXPECT_EQ(after.size(), sent);
    }
    // Leaves the next case to start with no taker and no run, also after the hook has already
    // halted this one.
    my_speech_end(*t.app, runs, "speak");
  }
  // Without a run nothing is asked.
  const int asked = fit_asked.load();
  hooks.give_way(*t.app, engine::SessionConfig{});
  EXPECT_EQ(fit_asked.load(), asked);
}

TEST_F(MySpeechTest, OnlyAMeetingHeardThroughTheComputerWithMyWordsAndTheNoticeAcceptedTakesMySpeech) {
  struct Case {
    const char* what;
    bool on;
    std::function<void(settings::Settings&)> change;
    bool takes;
  };
  const Case cases[] = {
      {"qualifies", true, [](settings::Settings&) {}, true},
      {"empty profile", true, [](settings::Settings& s) { s.profile = ""; }, true},
      {"no session", false, [](settings::Settings&) {}, false},
      {"my words off", true, [](settings::Settings& s) { s.my_words = false; }, false},
      {"notice accepted 3", true, [](settings::Settings& s) { s.notice_accepted = 3; }, false},
      {"viewing", true, [](settings::Settings& s) { s.profile = "viewing"; }, false},
      {"the microphone", true, [](settings::Settings& s) { s.source = "mic"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::testing::TestApp fresh;
    settings::Settings s = settings::settings_default();
    // Set before the case's own change, so that one case can lower it to 3 and show that an older
    // acceptance is not enough.
    s.notice_accepted = 4;
    c.change(s);
    core::App& app = fresh.make_with(s);
    // A copy with its own setup and thread, so that starts are counted per case and not in the
    // fixture's shared list.
    MySpeechRuns counted = runs;
    std::atomic<int> started{0};
    counted.setup = [](core::App&, const settings::Settings&) -> Result<engine::SessionConfig> {
      engine::SessionConfig config;
      config.accelerator = runtime::Cuda{};
      return config;
    };
    counted.run_thread = [&started](core::App&, engine::SessionConfig, MySpeechRunContext context) {
      ++started;
      context.stop->wait(false);
    };
    ASSERT_TRUE(my_speech_take(app, "meeting"));  // a meeting that qualified before
    // A meeting that no longer qualifies is dropped from the takers here; one that still does is
    // left as it was.
    my_speech_meeting_check(app, counted, c.on);
    const auto held = app.state().assist.my_speech.takers->copy();
    EXPECT_EQ(held.contains("meeting"), c.takes);
    if (c.takes) {
      // Already a taker: no new run. Fresh: a meeting-only run.
      EXPECT_FALSE(app.state().assist.my_speech.run.has_value());
      my_speech_end(app, counted, "meeting");
      // With the taker gone the same check takes my speech anew and starts the single run counted
      // below.
      my_speech_meeting_check(app, counted, c.on);
      EXPECT_TRUE(app.state().assist.my_speech.meeting_only.load());
      EXPECT_TRUE(app.state().assist.my_speech.run.has_value());
    }
    // Has to come before the count is read and before `started` goes out of scope, since the run
    // thread writes to it. The fake thread counts itself before it looks at its stop flag, so a
    // run halted early is still counted.
    my_speech_halt(app);
    EXPECT_EQ(started.load(), c.takes ? 1 : 0);
  }
}

TEST_F(MySpeechTest, ReadAloudReportsItsStateToTheWindowsAndARefusedStartLeavesNoReader) {
  struct Case {
    const char* what;
    bool speak;
    std::optional<std::string> code;
    json record;
    bool reader;
  };
  const Case cases[] = {
      {"off", false, std::nullopt, {{"kind", "voice"}, {"state", "off"}}, false},
      {"same device", true, "same-device", {{"kind", "voice"}, {"state", "failed"}, {"code", "same-device"}}, false},
      {"on", true, std::nullopt, {{"kind", "voice"}, {"state", "on"}, {"own", false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core::testing::TestApp fresh;
    settings::Settings s = settings::settings_default();
    s.my_speech_speak = c.speak;
    reader_code = c.code;
    core::App& app = fresh.make_with(s);
    ASSERT_TRUE(my_speech_take(app, "speak"));
    // The meeting takes part to show that it gets no voice record: exactly one event goes out, to
    // the speak window.
    ASSERT_TRUE(my_speech_take(app, "meeting"));
    my_speech_voice_apply(app, runs);
    const auto sent = fresh.emitter.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "speak");
    EXPECT_EQ(sent[0].payload, c.record);
    EXPECT_EQ(app.state().assist.my_speech.voice->copy(), c.record);
    EXPECT_EQ(app.state().assist.my_speech.reader->copy() != nullptr, c.reader);
    // The fresh app dies at the end of each pass, so its reader and slots are cleared while it
    // still exists.
    my_speech_halt(app);
  }
}

TEST_F(MySpeechTest, AChangedVoiceWakesTheRunningReaderAndANewApplyEndsTheOldOne) {
  settings::Settings s = settings::settings_default();
  s.my_speech_speak = true;
  make(s);
  my_speech_voice_changed(*t.app);  // no reader: nothing to tell
  my_speech_voice_apply(*t.app, runs);
  const std::shared_ptr<core::ReadAloudReader> reader = me().reader->copy();
  ASSERT_NE(reader, nullptr);
  // The predicate is checked under the mutex before sleeping, so a change that comes before this
  // thread waits is not missed. If the change did not reach the reader, the join below would hang.
  std::thread waiter([&] {
    std::unique_lock lock(reader->shared->mutex);
    reader->shared->wake.wait(lock, [&] { return reader->shared->revoked; });
  });
  my_speech_voice_changed(*t.app);
  waiter.join();
  my_speech_voice_apply(*t.app, runs);
  EXPECT_EQ(readers_ended.load(), 0);  // `reader` still holds the first one here
  {
    // Neither the changed voice nor the replacement sets the first reader's stop flag while this
    // test still owns it.
    std::lock_guard lock(reader->shared->mutex);
    EXPECT_FALSE(reader->shared->stop);
  }
  EXPECT_NE(me().reader->copy(), reader);
}

// A saved change of what my speech follows has it check the meeting again, off the saving thread.
TEST(MySpeechSettings, MySpeechBesideTheMeetingIsCheckedOffTheSavingThread) {
  core::testing::TestApp t;
  // Needs no lock, because the hook runs inside run_all() on the test thread.
  std::vector<bool> checks;
  t.assist.my_speech_meeting_check = [&](core::App&, bool on) { checks.push_back(on); };
  t.settings_followers = core::testing::core_settings_followers_with(
      [](core::App& app) { return settings::SettingsFollowers{my_speech_settings_follower(app)}; });
  t.make_with(settings::settings_default());
  // The patch flips the value now in force, so the save is a real change and the follower has
  // something to react to.
  const bool words = t.app->state().settings_in_force().my_words;
  ASSERT_TRUE(core::testing::command_reply(*t.app, "save_settings", {{"patch", {{"my_words", !words}}}}).has_value());
  // Saving only queues the check; it runs when the queued tasks are run.
  EXPECT_TRUE(checks.empty());
  t.tasks.run_all();
  EXPECT_THAT(checks, ElementsAre(false));  // no session runs
  ASSERT_TRUE(core::testing::command_reply(*t.app, "save_settings", {{"patch", {{"caption_size", 41}}}}).has_value());
  t.tasks.run_all();
  EXPECT_THAT(checks, ElementsAre(false));  // a change my speech does not follow checks nothing
}

TEST(ReadAloudQueue, KeepsOnlyTheNewestTrimmedTextAndIgnoresAnEmptyOne) {
  core::ReadAloudShared shared;
  core::read_aloud_queue(shared, "  Hello there ");
  // Trims down to nothing, so the pending text stays as it was instead of being emptied.
  core::read_aloud_queue(shared, " \t ");
  EXPECT_EQ(shared.pending, "Hello there");
  core::read_aloud_queue(shared, "Second");
  EXPECT_EQ(shared.pending, "Second");
  core::read_aloud_revoke(shared);
  EXPECT_TRUE(shared.revoked);
  EXPECT_EQ(shared.pending, "Second") << "a withdrawal keeps the pending line";
  core::read_aloud_stop(shared);
  EXPECT_TRUE(shared.stop);
  EXPECT_FALSE(shared.pending) << "a stop drops it";
}

TEST(MyVoiceSpeaking, FollowsTheCurrentReadersOwnVoiceFlag) {
  core::MySpeech speech;
  EXPECT_FALSE(core::my_voice_speaking(speech));
  auto reader = std::make_shared<core::ReadAloudReader>();
  speech.reader->replace(reader);
  EXPECT_FALSE(core::my_voice_speaking(speech));
  reader->shared->own_voice_active.store(true);
  EXPECT_TRUE(core::my_voice_speaking(speech));
  (void)speech.reader->take();
  // The test still holds the reader and its flag is still true, so the answer depends on the
  // reader in the slot and not on any reader that exists.
  EXPECT_FALSE(core::my_voice_speaking(speech));
}

TEST(MySpeechPack, ChangesOnceForTwoLinesInOneLanguageAndNotForALanguageWithoutAKoreanPack) {
  core::Guarded<std::optional<translate::LanguagePack>> slot;
  EXPECT_TRUE(core::is_no_pack(core::my_speech_pack(slot)));
  EXPECT_EQ(core::my_speech_pack(slot).id, core::kNoPackId);
  struct Step {
    std::string_view language;
    bool changes;
    std::string_view pack;
  };
  // The steps share one slot and build on each other. "ja-JP" finds the pack already there, and
  // "fr", "ko" and "" have none to offer, so "ko-ja" stays until "en" replaces it.
  for (const Step step : {Step{"ja", true, "ko-ja"}, Step{"ja-JP", false, "ko-ja"}, Step{"fr", false, "ko-ja"},
                          Step{"ko", false, "ko-ja"}, Step{"", false, "ko-ja"}, Step{"en", true, "ko-en"}}) {
    SCOPED_TRACE(step.language);
    EXPECT_EQ(core::my_speech_pack_update(slot, step.language), step.changes);
    EXPECT_EQ(core::my_speech_pack(slot).id, step.pack);
    EXPECT_FALSE(core::is_no_pack(core::my_speech_pack(slot)));
  }
}

TEST(WaitWhile, LooksEveryHundredMillisecondsInSleepsOfAtMostFiftyAndStopsAtOnceWhenAsked) {
  struct Case {
    const char* what;
    base::Duration holds_for;
    std::optional<base::Duration> stop_at;
    // True both when the condition ends and when the 30 s run out; false means that the wait was
    // stopped.
    bool answer;
    base::Duration took;
  };
  // With looks at 0, 100, 200 and 300 ms, a condition that ends at 250 is still seen holding at
  // 200 and found over at 300. A stop is noticed at the end of a 50 ms sleep: one at 20 shows at
  // 50, one at 70 at 100.
  const Case cases[] = {
      {"ends at once", 0ms, std::nullopt, true, 0ms},
      {"ends after 250 ms: seen at 300", 250ms, std::nullopt, true, 300ms},
      {"never ends: the timeout", 1h, std::nullopt, true, 30s},
      {"stopped at 70 ms: seen after the sleep to 100", 1h, 70ms, false, 100ms},
      {"stopped at 20 ms: seen after the first sleep", 1h, 20ms, false, 50ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    base::ManualClock clock;
    std::atomic<bool> stop{false};
    const base::SteadyTime start = clock.now();
    std::atomic<bool> done{false};
    bool answer = false;
    // The wait sleeps on the manual clock, which moves only when stepped, so it needs a thread of
    // its own while this one drives the time.
    std::thread waiter([&] {
      answer = wait_while(
          clock, stop, [&] { return clock.now() - start < c.holds_for; }, 30s);
      done.store(true);
    });
    while (!done.load()) {
      if (c.stop_at && clock.now() - start >= *c.stop_at) stop.store(true);
      // Caps the step so that the clock lands exactly on the stop time. For a stop at 70, the
      // clock at 50 may move by only 20; the next pass then sets the flag before time goes on to
      // 100.
      const base::Duration most = c.stop_at && !stop.load() ? *c.stop_at - (clock.now() - start) : 1h;
      (void)clock.step(most, [&] { return done.load(); });
    }
    // The join also makes the plain `answer` readable here, since the waiter wrote it.
    waiter.join();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(clock.now() - start, c.took);
  }
}

TEST_F(MySpeechTest, StartsStopsGiveWayAndWindowsClosingFromThreeThreadsLeaveOneConsistentRecord) {
  settings::Settings s = settings::settings_default();
  s.notice_accepted = 4;  // the meeting qualifies: its check restarts runs too
  make(s);
  core::AssistHooks hooks;
  my_speech_hooks_add(hooks, runs);
  // Known to be short, so give_way halts whatever run it finds and competes with the starter and
  // the closer.
  fit = engine::MemoryFit{engine::MemoryFit::Short{.known = true, .free_mb = 1, .needed_mb = 2}};
  script = {kListening, kLine};
  // Holds all three threads back until each has been created, so that their loops overlap.
  std::atomic<bool> go{false};
  auto starter = std::thread([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 40; ++i) {
      if (my_speech_take(*t.app, i % 2 ? "speak" : "room")) {
        if (my_speech_running(*t.app)) {
          my_speech_replay(*t.app, "speak");
        } else {
          my_speech_spawn(*t.app, runs, engine::SessionConfig{});
        }
      }
    }
  });
  auto closer = std::thread([&] {
    while (!go.load()) std::this_thread::yield();
    // The labels alternate the other way round from the starter's, so at equal counts one thread
    // takes a window that the other is not closing.
    for (int i = 0; i < 40; ++i) hooks.my_speech_end(*t.app, i % 2 ? "room" : "speak");
  });
  auto captions = std::thread([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 40; ++i) {
      hooks.give_way(*t.app, engine::SessionConfig{});
      // The session counts as on in one pass of three, so the meeting both takes my speech and
      // loses it during the race.
      hooks.my_speech_meeting_check(*t.app, i % 3 == 0);
    }
  });
  go.store(true);
  starter.join();
  closer.join();
  captions.join();
  // Which takers are left depends on how the threads interleaved, so all three are ended; a label
  // that is not held is simply passed over. After that the outcome is the same for every order.
  hooks.my_speech_end(*t.app, "speak");
  hooks.my_speech_end(*t.app, "room");
  hooks.my_speech_end(*t.app, "meeting");
  EXPECT_TRUE(takers().empty());
  EXPECT_FALSE(my_speech_running(*t.app));
  EXPECT_FALSE(me().run.has_value());
  EXPECT_FALSE(t.app->state().mic_share->share_on.load());
}

}  // namespace
}  // namespace tavro::app::assist
