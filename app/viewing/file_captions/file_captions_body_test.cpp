/*
 * Drives whole runs of the captioning body against a session scripted by the test. The fixture's
 * services() replaces the session starter with one that hands out fakes, and the thread start with
 * one that keeps the thread joinable and raises `ended` when it is through. A test then plays the
 * engine: it sends events into the fake session, reads what the App's emitter recorded of
 * "file-captions", and steps the manual clock with end() until the thread is done. The last test
 * needs no run and looks only at what the configuration does with the sample buffer.
 */
#include "viewing/file_captions/file_captions_body.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/testing/eventually.h"
#include "core/app.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "engine/event.h"
#include "engine_host/testing/fake_sessions.h"
#include "meeting/saved_notes/notes_folder.h"
#include "settings/record.h"
#include "viewing/file_captions/file_captions.h"
#include "viewing/file_captions/file_captions_status.h"
#include "viewing/file_captions/testing/media_files.h"

namespace tavro::app::viewing {
namespace {

using base::testing::eventually;
using engine::Event;
using engine::SessionStatus;
using nlohmann::json;
using testing::media_files;

Event status_of(SessionStatus status) { return Event{Event::Status{std::move(status)}}; }
Event listening() { return status_of(SessionStatus::Listening{.device = "recording"}); }
Event waiting() { return status_of(SessionStatus::Waiting{.reason = "end of the recording"}); }
// `from` and `to` are seconds in the file; the greatest `to` so far is what the tests expect back
// as "done".
Event heard(std::uint64_t id, double from, double to) { return Event{Event::Heard{.id = id, .from = from, .to = to}}; }
Event line(std::uint64_t id, std::string text) {
  return Event{Event::Line{.id = id, .source = text, .target = "« " + text + " »", .lang = "en-fr"}};
}

// A run over a 3-second file (mono16k.wav), its session scripted by the test, on the App's manual clock.
class FileCaptionsBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.derived.session_config_build = [](core::App&, const settings::Settings&) -> Result<core::SessionBuild> {
      core::SessionBuild built;
      built.setup.config.notes = true;  // a live meeting's: the file's session turns it off
      built.setup.config.other_side = true;
      return built;
    };
    settings::Settings settings = settings::settings_default();
    // file_captions_start refuses any other profile with kNotViewing, so no test could begin
    // without this.
    settings.profile = "viewing";
    (void)t.make_with(std::move(settings));
    folder = meeting::saved_notes_dir(*t.app);
  }
  void TearDown() override {
    // A test that stops at a failed assertion leaves its run going, and destroying a joinable
    // std::thread ends the whole process. The cancel alone is not enough: the body waits on the
    // manual clock, which has to be stepped until the flag is seen.
    if (run_thread.joinable()) {
      file_captions_cancel(*t.app);
      while (!ended) (void)t.clock.step(kEventWait, [this] { return ended.load(); });
      run_thread.join();
    }
  }

  RunServices services() {
    RunServices made =
        file_run_services({.start =
                               [this](core::App&, engine::SessionConfig config) {
                                 // `sessions` is looked up when the run asks for its session, so a
                                 // test may put a new FakeSessions there before a later start().
                                 return sessions->starter()(std::move(config), {.hold_while_paused = true});
                               },
                           .limit_seconds = limit});
    made.thread_start = [this](std::function<void()> body) -> Result<void> {
      run_thread = std::thread([this, body = std::move(body)] {
        body();
        // `body` is the thread body made by file_captions_start, which finishes with
        // file_captions_run_end. Once `ended` is true, the run record has been taken out and the
        // last event sent.
        ended = true;
      });
      return {};
    };
    return made;
  }
  void start(const char* file = "mono16k.wav") {
    ASSERT_TRUE(file_captions_start(*t.app, media_files() / file, false, services()));
  }
  // A FakeSessions serves one run here, hence index 0; a test with several runs makes a new one
  // for each.
  engine_host::testing::FakeSessions::Session& session() { return sessions->await_session(0); }
  void send(Event event) { ASSERT_TRUE(session().events.send(std::move(event))); }
  // states: the "state" of every "file-captions" event so far.
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == kFileCaptionsEvent) out.push_back(sent.payload.at("state"));
    }
    return out;
  }
  // Null until an event was sent, and value() throws on a null json. file_captions_start sends
  // "decoding" before it returns, so after start() the fields can be read by name.
  json last() const {
    json found;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == kFileCaptionsEvent) found = sent.payload;
    }
    return found;
  }
  // reaches: whether the run's latest event comes to `state` (the run handles each status at once).
  bool reaches(const std::string& state) {
    return eventually([&] { return last().value("state", "") == state; });
  }
  // end: lets the manual clock run until the run has ended; its last event.
  json end() {
    while (!ended) (void)t.clock.step(kEventWait, [this] { return ended.load(); });
    // Joined before last() is read, so that no event can follow the one returned.
    run_thread.join();
    return last();
  }
  // True only with all three files there. False says that at least one is missing, not that all
  // are gone; the cancel test therefore checks each file by itself.
  bool kept_files(const std::string& id) const {
    for (const char* ext : {".json", ".srt", ".vtt"}) {
      if (!std::filesystem::exists(folder / (id + ext))) return false;
    }
    return true;
  }
  // keep_two: two lines heard and finished, the second in the file's second second.
  void keep_two() {
    send(listening());
    send(heard(1, 0.2, 0.9));
    send(line(1, "The weather is lovely today."));
    send(heard(2, 1.1, 2.0));
    send(line(2, "We will meet again at noon."));
    // A status is reported at once, while progress alone is held back by kFollowProgressEvery on a
    // clock that stands still here. This closing one brings out the event with both cues.
    send(listening());
  }

  // Read by services() within start(), so a test that lowers it must do so first.
  double limit = kLongestSeconds;
  // sessions: outlive the run's session.
  std::unique_ptr<engine_host::testing::FakeSessions> sessions = std::make_unique<engine_host::testing::FakeSessions>();
  app::core::testing::TestApp t;
  std::filesystem::path folder;
  std::thread run_thread;
  // Written on the run's thread and read on the test's, hence atomic; a test that runs more than
  // once sets it back before each start().
  std::atomic<bool> ended{false};
};

TEST_F(FileCaptionsBodyTest, ARunFollowsItsSessionToTheEndAndKeepsItsLinesBesideTheSavedNotes) {
  start();
  engine_host::testing::FakeSessions::Session& s = session();
  EXPECT_EQ(s.config.audio_source.kind, engine::AudioSourceKind::RecordingToEnd);
  EXPECT_FALSE(s.config.audio_source.paced);
  ASSERT_TRUE(s.config.audio_source.recording);
  // 3 seconds at 16,000 mono samples a second.
  EXPECT_EQ(s.config.audio_source.recording->size(), 48'000u);
  EXPECT_TRUE(s.config.viewing);
  EXPECT_FALSE(s.config.start_paused);
  EXPECT_FALSE(s.config.notes);
  EXPECT_FALSE(s.config.other_side);
  EXPECT_EQ(s.config.warm_share, t.app->state().engine.warm_share());
  EXPECT_TRUE(s.start.hold_while_paused);
  EXPECT_TRUE(file_captions_running(file_captions(*t.app)));

  keep_two();
  ASSERT_TRUE(reaches("running"));
  // "running" already comes with the first listening status, before any line was sent, so the cues
  // need a wait of their own.
  ASSERT_TRUE(eventually([&] { return last().at("cues") == 2; }));
  const json running = last();
  const std::string id = running.at("id");
  EXPECT_TRUE(id.starts_with("tavro-subtitles-"));
  EXPECT_EQ(running.at("seconds"), 3.0);
  // The second span ended at 2.0 of the file's 3.0 seconds.
  EXPECT_EQ(running.at("done"), 2.0);
  EXPECT_TRUE(kept_files(id));

  // The samples are over but the third line is still pending: the run goes on until it arrives.
  send(heard(3, 2.2, 2.9));
  send(waiting());
  ASSERT_TRUE(reaches("finishing"));
  // The end of the samples counts as the whole file, although the last span heard ended at 2.9.
  EXPECT_EQ(last().at("done"), 3.0);
  // Five steps of 150 ms make 0.75 s, far below kQuietEnd, so the quiet rule cannot be what
  // decides here.
  for (int i = 0; i < 5; ++i) (void)t.clock.step(kEventWait);
  EXPECT_TRUE(file_captions_running(file_captions(*t.app)));
  send(line(3, "Please bring the report with you."));

  const json done = end();
  EXPECT_EQ(done.at("state"), "done");
  EXPECT_EQ(done.at("cues"), 3);
  EXPECT_EQ(done.at("done"), 3.0);
  EXPECT_EQ(done.at("left"), 0.0);
  EXPECT_EQ(done.at("id"), id);
  EXPECT_FALSE(file_captions_running(file_captions(*t.app)));
  EXPECT_TRUE(engine::flag_is_set(s.dropped));
  EXPECT_FALSE(file_captions(*t.app).run.copy());
  const std::vector<std::string> seen = states();
  // Only the first two stages are pinned by position; progress events may repeat the later ones.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "decoding");
  EXPECT_EQ(seen[1], "loading");
  const std::string srt = testing::run_text("cat '" + (folder / (id + ".srt")).string() + "'");
  // The cue starts where span 3 was heard, at 2.2 s, and not when its line arrived.
  EXPECT_NE(srt.find("00:00:02,200 --> "), std::string::npos) << srt;
}

TEST_F(FileCaptionsBodyTest, AfterTheEndASessionQuietForAMinuteEndsTheRunThoughALineIsPending) {
  start();
  send(listening());
  send(heard(1, 0.5, 1.5));
  send(waiting());
  ASSERT_TRUE(reaches("finishing"));
  const base::SteadyTime quiet_from = t.clock.now();
  const json done = end();
  EXPECT_EQ(done.at("state"), "done");
  const auto quiet = t.clock.now() - quiet_from;
  EXPECT_GE(quiet, kQuietEnd);
  // The quiet is noticed only between waits of 150 ms, so the end may come up to two of them late:
  // 60.0 to 60.3 s pass.
  EXPECT_LE(quiet, kQuietEnd + 2 * kEventWait);
}

TEST_F(FileCaptionsBodyTest, ASessionThatEndsOrFailsEndsTheRunKeepingTheFilesOnlyWhenCuesWereKept) {
  struct Case {
    const char* what;
    bool cues;
    std::function<Event()> failure;  // none: the session's threads end
    std::string error;
  };
  const Case cases[] = {
      {"the engine stopped before any cue", false, nullptr, std::string(kEngineStopped)},
      {"the engine stopped after two cues", true, nullptr, std::string(kEngineStopped)},
      {"a failure before any cue", false, [] { return engine::session_failure("the recognizer crashed"); },
       "the recognizer crashed"},
      {"a failure after two cues", true, [] { return engine::session_failure("the recognizer crashed"); },
       "the recognizer crashed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new set for each case, so that session() finds this round's session at index 0 and not the
    // ended one.
    sessions = std::make_unique<engine_host::testing::FakeSessions>();
    ended = false;
    t.clock.advance(std::chrono::seconds(1));  // each run's files have a name of their own
    start();
    send(listening());
    if (c.cues) keep_two();
    // The id is present while the run goes on, even with no cue kept. It is read here because a
    // failure without cues sets it back to null.
    ASSERT_TRUE(eventually([&] { return last().value("cues", -1) == (c.cues ? 2 : 0) && !last().at("id").is_null(); }));
    const std::string id = last().at("id");
    if (c.failure) {
      send(c.failure());
    } else {
      // Dropping the sending end is how the fake shows that the session's threads ended on their
      // own: no failure status comes, the events just stop.
      session().events.reset();
    }
    const json failed = end();
    EXPECT_EQ(failed.at("state"), "failed");
    EXPECT_EQ(failed.at("error"), c.error);
    EXPECT_EQ(failed.at("cues"), c.cues ? 2 : 0);
    EXPECT_EQ(kept_files(id), c.cues);
    // A null id tells the pages that there are no subtitle files to offer.
    EXPECT_EQ(failed.at("id"), c.cues ? json(id) : json(nullptr));
    EXPECT_TRUE(engine::flag_is_set(session().dropped));
  }
}

TEST_F(FileCaptionsBodyTest, ACancelAfterCuesIsSeenWithinAWaitAndDeletesTheKeptFiles) {
  start();
  keep_two();
  ASSERT_TRUE(eventually([&] { return last().value("cues", -1) == 2; }));
  const std::string id = last().at("id");
  ASSERT_TRUE(kept_files(id));
  file_captions_cancel(*t.app);
  const base::SteadyTime asked = t.clock.now();
  const json cancelled = end();
  // Only end() moves the clock after the cancel, so the difference is the time the run took to see
  // it: one wait at most.
  EXPECT_LE(t.clock.now() - asked, kEventWait);
  EXPECT_EQ(cancelled.at("state"), "cancelled");
  EXPECT_EQ(cancelled.at("id"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder / (id + ".srt")));
  EXPECT_FALSE(std::filesystem::exists(folder / (id + ".json")));
  EXPECT_FALSE(std::filesystem::exists(folder / (id + ".vtt")));
}

TEST_F(FileCaptionsBodyTest, APauseAskedBeforeTheSessionPausesItOnceItsControlsAreThere) {
  start();
  file_captions_pause(*t.app, true);
  engine_host::testing::FakeSessions::Session& s = session();
  // The early pause must not turn into a session started paused; it goes through the run's paused
  // flag to the session's controls.
  EXPECT_FALSE(s.config.start_paused);
  // Polled, because the run's own thread passes the pause on when the session is there.
  ASSERT_TRUE(eventually([&] { return engine::flag_is_set(s.controls.paused); }));
  send(status_of(SessionStatus::Paused{}));
  ASSERT_TRUE(reaches("paused"));
  file_captions_pause(*t.app, false);
  // No wait is needed: the controls are in their slot by now, and file_captions_pause sets them on
  // the calling thread.
  EXPECT_FALSE(engine::flag_is_set(s.controls.paused));
  send(listening());
  ASSERT_TRUE(reaches("running"));
}

TEST_F(FileCaptionsBodyTest, TheTimeLeftIsUnknownUntilListeningAndASecondHeard) {
  start();
  send(status_of(SessionStatus::Loading{.what = "speech recognition"}));
  ASSERT_TRUE(reaches("loading"));
  send(heard(1, 0.1, 0.8));
  send(listening());
  ASSERT_TRUE(reaches("running"));
  // The clock has not moved since the start, so there is no speed yet to work the time left out
  // from.
  EXPECT_EQ(last().at("left"), nullptr);
  EXPECT_EQ(last().at("done"), 0.8);

  // Two seconds of wall time for two seconds of the file: one second of it left takes about one more.
  t.clock.advance(std::chrono::seconds(2));
  send(heard(2, 1.0, 2.0));
  send(listening());
  ASSERT_TRUE(eventually([&] { return last().at("done") == 2.0; }));
  ASSERT_TRUE(last().at("left").is_number());
  EXPECT_NEAR(last().at("left").get<double>(), 1.0, 0.2);

  // Heard past the end (a span the session stretched): never below 0.
  send(heard(3, 2.5, 3.4));
  send(listening());
  // 3.4 is cut to the file's 3.0 seconds, which leaves 0 and not -0.4.
  ASSERT_TRUE(eventually([&] { return last().at("done") == 3.0; }));
  EXPECT_EQ(last().at("left"), 0.0);
}

TEST_F(FileCaptionsBodyTest, LiveCaptionsStopOnlyOnceTheFileIsDecoded) {
  // Stands for a live engine, so that the run has live captions to stop.
  core::testing::HeldHost host(t.app->state().engine);
  ASSERT_TRUE(t.app->state().engine.engine_alive());
  start();
  (void)session();
  // The file's session has been asked for by now, so the live engine must already be gone: the two
  // never overlap.
  EXPECT_FALSE(t.app->state().engine.engine_alive());
  std::vector<std::string> order;
  for (const auto& sent : t.emitter.sent()) {
    if (sent.event == kFileCaptionsEvent) order.push_back(sent.payload.at("state"));
    if (sent.event == "engine") order.push_back("engine " + sent.payload.value("state", ""));
  }
  // Stages and engine events pass through the same emitter, so one list shows their order: the
  // stop comes after the decoding stage is left.
  EXPECT_EQ(order, (std::vector<std::string>{"decoding", "loading", "engine stopped"}));
  EXPECT_EQ(t.app->state().engine.engine_alive(), false);
}

TEST_F(FileCaptionsBodyTest, AFileThatCannotBeReadLeavesLiveCaptionsRunning) {
  core::testing::HeldHost host(t.app->state().engine);
  start("text.mp4");
  const json failed = end();
  EXPECT_EQ(failed.at("state"), "failed");
  EXPECT_EQ(failed.at("error"), "unsupported");
  EXPECT_TRUE(t.app->state().engine.engine_alive());
  // Decoding comes first, so its failure ends the run before a session is started or the live
  // engine touched.
  EXPECT_EQ(sessions->count(), 0u);
}

TEST_F(FileCaptionsBodyTest, AFileLongerThanTheLimitIsTooLongAndKeepsNothing) {
  // Below the 3 seconds of the file that start() picks by default.
  limit = 2.0;
  start();
  const json failed = end();
  EXPECT_EQ(failed.at("state"), "failed");
  EXPECT_EQ(failed.at("error"), "too-long");
  EXPECT_EQ(failed.at("id"), nullptr);
  EXPECT_EQ(sessions->count(), 0u);
}

TEST(FileSessionConfig, TheSamplesAreMovedIntoTheSourceNotCopied) {
  std::vector<float> samples(16'000, 0.25f);
  // Moving a vector hands over its buffer, so the same address at the end proves that no copy was
  // made. For two hours of sound, 7,200 × 16,000 floats, a copy would take some 460 MB more.
  const float* data = samples.data();
  engine::SessionConfig built;
  // Set to what a live meeting may use, so that the checks below cannot pass on default values.
  built.start_paused = true;
  built.same_language_notes = true;
  built.echo_leak = engine::EchoLeak{};
  const engine::SessionConfig config = file_session_config(std::move(built), std::move(samples), true, nullptr);
  ASSERT_TRUE(config.audio_source.recording);
  EXPECT_EQ(config.audio_source.recording->data(), data);
  EXPECT_FALSE(config.start_paused);
  EXPECT_FALSE(config.same_language_notes);
  EXPECT_FALSE(config.echo_leak);
}

}  // namespace
}  // namespace tavro::app::viewing
