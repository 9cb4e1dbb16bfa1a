/*
 * Drives engine_host_run against fake sessions, recording followers and a clock moved by hand, and
 * checks the payloads it sends, the cells it fills or empties and the calls its followers get.
 * HostTest sets cells and services first, starts the host on its own thread, takes the fake
 * session, then sends events or raises flags and steps the host with pass. The host reads flags,
 * glossary updates and the speech queue between waits for events, so such a change shows after the
 * running wait is over. Closing the session's events ends the loop with no clock step. The fixture
 * and the host share flags, cells and the capture, so final values are read after the join.
 */
#include "engine_host/listening/host_thread.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/state/host_run.h"
#include "core/testing/test_app.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/script_audio.h"
#include "engine_host/testing/fake_sessions.h"
#include "engine_host/testing/host_app_test.h"
#include "engine_host/testing/host_test_support.h"
#include "engine_host/testing/recording_followers.h"
#include "speech/testing/fake_speech_output.h"

namespace tavro::app::engine_host {
namespace {

using engine::Command;
using engine::Event;
using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FakeSessions;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::RecordingFollowers;

// 2026-01-01T00:00:00Z, where the manual clock's wall time starts.
constexpr std::uint64_t kStartWallMs = 1767225600000;

// The Host keeps references to the app and to services, so both must outlive the thread. The
// destructor body therefore joins before the members are destroyed.
class HostTest : public testing::HostAppTest {
 protected:
  // The Host makes its followers in its constructor and calls services.start during its start, so
  // a test that replaces one of the services must do so before start().
  HostTest() {
    services.start = sessions.starter();
    services.meeting_followers = followers->meetings_make();
    services.event_followers = followers->events_make();
  }
  ~HostTest() override {
    // A test that has already joined leaves nothing to do here. A std::thread destroyed while
    // still joinable would terminate the whole test program.
    if (host.joinable()) {
      // The stop flag is read at the top of a pass and does not wake a host that waits for an
      // event, so await_end has to move the clock as well.
      engine::raise_flag(flags.stop);
      await_end();
    }
  }

  // start: runs the host of `config` on a thread of its own.
  void start(engine::SessionConfig config = {}, HostOptions options = {}, ScreenFlags screen = {},
             bool meeting_carried = false) {
    // A test that presets cells or flags in the app calls make() itself first, and that app is
    // kept here.
    if (app == nullptr) make();
    // The fixture keeps the sending end, so a test can send updates while the host runs; each
    // start gets a new channel.
    auto [tx, rx] = base::unbounded_channel<app::core::GlossaryUpdate>();
    glossaries = std::move(tx);
    LiveRun run{.config = std::move(config),
                .options = std::move(options),
                .screen = screen,
                .capture = capture,
                .meeting_carried = meeting_carried,
                .run = 1,
                .host = app::core::HostStart{.flags = flags, .messages = std::move(rx), .cells = cells()}};
    // The lambda is mutable because the run is moved out of its capture. Assigning to a thread
    // that is still joinable terminates the program, so a second start needs the first host
    // joined.
    host = std::thread([this, run = std::move(run)]() mutable {
      engine_host_run(*app, std::move(run), services);
      // Set after engine_host_run has returned, by which time the host has dropped its session and
      // emptied its slot.
      done.store(true);
    });
  }

  // start_finishing: a host whose meeting shows the end card with `kept` lines, asked to finish; its session.
  FakeSessions::Session& start_finishing(app::core::KeptLineRecords kept) {
    // Both values are set before the thread exists, so the host's thread sees them without a lock.
    followers->card_shown = true;
    followers->kept_lines = std::move(kept);
    start();
    FakeSessions::Session& session = sessions.await_session(0);
    // This brings the host through its start and into a wait, so the flag raised next is read at a
    // known point.
    pass();
    engine::raise_flag(flags.ending);
    // The running wait ends, then the next pass reads the flag, sends Finish, sets the deadline 30
    // seconds ahead and waits again. The clock then stands at 300 ms, so the deadline is at 30.3
    // s.
    pass();
    return session;
  }

  // pass: lets the host's wait for the session's next event run out once it is waiting, and returns when
  // it waits again (its next pass is done).
  void pass() {
    // Moving the clock before the host waits would not count towards that wait, which would then
    // still have its full 150 ms to run.
    t.clock.await_waiters(1);
    // Equal to kEventWait; a smaller step would leave the host in the same wait.
    t.clock.advance(std::chrono::milliseconds(150));
    t.clock.await_waiters(1);
  }
  // last_pass: the same for the pass in which the host ends; returns when it has.
  void last_pass() {
    t.clock.await_waiters(1);
    t.clock.advance(std::chrono::milliseconds(150));
    // The host does not wait for another event after its last pass, so the join takes the place of
    // the second await_waiters in pass().
    join_now();
  }

  // await_end: the host's end, with the clock moved on while it is waiting.
  void await_end() {
    testing::drive_until_done(t.clock, done);
    host.join();
  }

  // join_now: the host's end without moving the clock.
  void join_now() { host.join(); }

  std::vector<json> engine_payloads() const { return testing::engine_payloads(t.emitter); }
  // Flattens each payload to one word or two, so a whole run can be compared in order: {kind
  // "state", state "listening"} becomes "state listening", and {kind "discard", ...} becomes
  // "discard".
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const json& payload : engine_payloads()) {
      out.push_back(payload["kind"] == "notice"  ? "notice " + payload["notice"].get<std::string>()
                    : payload["kind"] == "state" ? "state " + payload["state"].get<std::string>()
                                                 : payload["kind"].get<std::string>());
    }
    return out;
  }
  // commands: the names of the commands that reached a session so far.
  static std::vector<std::string> commands(FakeSessions::Session& session) {
    // Takes what is queued without waiting and removes it, so an empty result means something only
    // after a pass has let the host act.
    std::vector<std::string> out;
    while (auto command = session.commands.try_recv()) out.emplace_back(engine::command_name(*command));
    return out;
  }
  static Command next_command(FakeSessions::Session& session) {
    // A command that does not come within the limit throws, which fails the test instead of
    // leaving it blocked.
    auto command = session.commands.recv_for(std::chrono::seconds(30));
    if (!command) throw std::runtime_error("no command");
    return std::move(*command);
  }

  FakeSessions sessions;
  app::core::CaptureShare capture = app::core::capture_share_new(0);  // the next run's share
  std::shared_ptr<RecordingFollowers> followers = std::make_shared<RecordingFollowers>();
  HostServices services;
  base::Sender<app::core::GlossaryUpdate> glossaries;
  std::thread host;
  std::atomic<bool> done{false};
};

TEST_F(HostTest, StartsTheSessionTellsTheFollowersAndEndsWhenItsEventsEnd) {
  make();
  cells().next_line_id->store(57);
  engine::SessionConfig config;
  config.audio_source.kind = engine::AudioSourceKind::Recording;
  // With voices set the host announces "speakers-agreed"; without it the same place in the start
  // gives "offer-speakers".
  config.speakers = engine::SpeakerSettings{.voices = true};
  start(std::move(config));
  FakeSessions::Session& session = sessions.await_session(0);
  EXPECT_EQ(session.start.first_line_id, 57u);
  (void)session.events.send(Event{Event::Status{engine::SessionStatus::Listening{.device = "Mic"}}});
  (void)session.events.send(Event{Event::Discard{.id = 80}});
  // Dropping the sender closes the channel; the two events already queued are still delivered
  // before the host sees the close.
  session.events.reset();
  join_now();  // a closed session ends the loop without a wait running out
  // The speaker payload comes first because the start emits it before the loop reads its first
  // event.
  EXPECT_THAT(kinds(), ElementsAre("speakers-agreed", "state listening", "discard"));
  EXPECT_EQ(cells().next_line_id->load(), 81u);
  EXPECT_EQ(cells().start_ms->load(), 0u) << "the meeting ended with its session: the next start is a new one";
  const std::vector<std::string> names = followers->names();
  const std::vector<std::string> start_order(names.begin(), names.begin() + 2);
  EXPECT_THAT(start_order, ElementsAre("starting", "started"));
  // A recording that begins a new meeting, announced.
  EXPECT_EQ(followers->named("starting"),
            (std::vector<json>{{{"recorded", true}, {"carried", false}, {"quiet", false}}}));
  // The language is the target of the app's settings in force, not a value from the session's
  // configuration.
  EXPECT_EQ(followers->named("started"), (std::vector<json>{{{"start_ms", kStartWallMs}, {"language", "ko"}}}));
  EXPECT_EQ(followers->named("stopping").size(), 1u);
  // The run's event followers end with the session, once.
  EXPECT_EQ(followers->named("events_ended").size(), 1u);
  EXPECT_TRUE(engine::flag_is_set(session.dropped));
  // The end takes the Controls out of the slot, so nobody can command a session that is gone.
  EXPECT_FALSE(cells().controls->copy());
  ASSERT_EQ(followers->named("ended").size(), 1u);
  EXPECT_EQ(followers->named("ended")[0]["meeting_ended"], false);  // not finished: no card
}

// A restart for a changed setting carries on its meeting: the record (its lines, marks and saving) is not reset.
TEST_F(HostTest, ARestartThatCarriesTheMeetingOnKeepsItsRecord) {
  make();
  start({}, {}, {}, /*meeting_carried=*/true);
  FakeSessions::Session& session = sessions.await_session(0);
  session.events.reset();
  join_now();
  // The host only passes the flag on; keeping or resetting the record is the followers' part.
  EXPECT_EQ(followers->named("starting")[0]["carried"], true);
}

// The capture a run kept open for a restart closes when the run ends without one, and stays open for the
// restart that carries the meeting on.
TEST_F(HostTest, TheKeptCaptureClosesWithTheRunUnlessARestartFollows) {
  for (const bool restarting : {false, true}) {
    SCOPED_TRACE(restarting ? "a restart follows" : "no restart");
    // Each round gets a share of its own, so what the round before left in it cannot decide this
    // one.
    capture = app::core::capture_share_new(0);
    auto kept = std::make_shared<app::core::KeptCapture>();
    kept->input = std::make_unique<engine::testing::ScriptInput>();
    capture.capture->replace(kept);
    // Once the local pointer is reset the share is the sole owner, so the weak pointer expires
    // exactly when the host clears the share.
    std::weak_ptr<app::core::KeptCapture> watched = kept;
    kept.reset();
    // A pending restart counts as one that carries the meeting on when neither the ending flag nor
    // a stop request is up, as here.
    if (restarting) cells().pending_restarts->fetch_add(1);
    start();
    // The fake numbers sessions over the whole test, so the second round's session is number 1.
    FakeSessions::Session& session = sessions.await_session(restarting ? 1 : 0);
    session.events.reset();
    join_now();
    EXPECT_EQ(watched.expired(), !restarting);
    if (restarting) cells().pending_restarts->fetch_sub(1);
  }
}

TEST_F(HostTest, APublishedSessionGetsTheListenersPairsAndItsControlsAreInTheSlot) {
  make();
  // Set before the start because the host reads the pairs while it publishes its Controls, and
  // sends no command for an empty list.
  cells().extra_pairs->replace({{.source = "en", .target = "ja"}});
  start({}, {.extras = {.condensed = true, .own_names = {"Ana"}}, .quiet_start = true});
  FakeSessions::Session& session = sessions.await_session(0);
  // The order is fixed by the start: pairs go out under the controls' lock, then the condensed
  // pace, then the names. Each call removes one command, so an extra one in between would fail the
  // next check.
  EXPECT_TRUE(std::holds_alternative<Command::ListenerPacks>(next_command(session).value));
  EXPECT_TRUE(std::holds_alternative<Command::Condensed>(next_command(session).value));
  EXPECT_TRUE(std::holds_alternative<Command::ParticipantNames>(next_command(session).value));
  pass();
  EXPECT_TRUE(cells().controls->copy().has_value());
  EXPECT_EQ(followers->named("starting")[0]["quiet"], true);
}

TEST_F(HostTest, GlossaryUpdatesGoToTheSessionUserFirst) {
  start();
  FakeSessions::Session& session = sessions.await_session(0);
  // The start must be over and the host waiting, so that the update meets a running loop.
  pass();
  (void)glossaries.send({.glossary = "Minsu=민수", .team_glossary = "KPI=핵심 지표"});
  // An update does not end the wait for an event; it stays in the channel until the 150 ms have
  // run out and the next pass drains it.
  pass();
  EXPECT_EQ(std::get<Command::GlossaryText>(next_command(session).value).text, "Minsu=민수");
  EXPECT_EQ(std::get<Command::SecondGlossaryText>(next_command(session).value).text, "KPI=핵심 지표");
}

// A session's first paused state: the user's pause or connected mode's hold.
class PausedStartTest : public HostTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(PausedStartTest, EitherPauseStartsTheSessionPaused) {
  const auto [user, connected] = GetParam();
  make();
  // Both flags are read once, at the start, and either one is enough to pause.
  engine::store_flag(cells().paused, user);
  engine::store_flag(cells().connected_hold, connected);
  start();
  FakeSessions::Session& session = sessions.await_session(0);
  EXPECT_EQ(session.config.start_paused, user || connected);
  pass();
  // The published Controls must agree with the configuration, since they are what pause and resume
  // act on from here.
  EXPECT_EQ(engine::controls_paused(session.controls), user || connected);
}

// Gives four cases, of which only false with false starts unpaused.
INSTANTIATE_TEST_SUITE_P(Flags, PausedStartTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

TEST_F(HostTest, ASecondSessionOfTheMeetingKeepsTheFirstStartTime) {
  make();
  // The host sets its start time only where the cell holds 0, so 1234 stays and is also what the
  // followers are told.
  cells().start_ms->store(1234);
  start();
  (void)sessions.await_session(0);
  pass();
  EXPECT_EQ(cells().start_ms->load(), 1234u);
  EXPECT_EQ(followers->named("started")[0]["start_ms"], 1234);
}

// A second meeting in one run is named by its own start time, so that its saved notes do not replace the first's;
// a restart of the same meeting keeps the time.
TEST_F(HostTest, TheNextMeetingTakesItsOwnStartTimeAndARestartKeepsIt) {
  make();
  start();
  FakeSessions::Session& first = sessions.await_session(0);
  first.events.reset();
  join_now();
  // Without a restart the end puts the cell back to 0, which lets the next host take a time of its
  // own.
  EXPECT_EQ(cells().start_ms->load(), 0u);
  EXPECT_EQ(followers->named("started")[0]["start_ms"], kStartWallMs);

  t.clock.advance(std::chrono::minutes(5));
  // Read when the second host ends, so it has no effect on that host's start.
  cells().pending_restarts->store(1);
  start();
  FakeSessions::Session& second = sessions.await_session(1);
  pass();
  // 1767225600000 + 300000 = 1767225900000. The 150 ms of pass() are not in it, because the clock
  // moves only after the start has taken its time.
  const std::uint64_t second_start = kStartWallMs + 5 * 60 * 1000;
  EXPECT_EQ(followers->named("started")[1]["start_ms"], second_start);
  second.events.reset();
  join_now();
  EXPECT_EQ(cells().start_ms->load(), second_start) << "a restart carries the meeting on";
}

TEST_F(HostTest, FinishAsksOnceAndEndsThirtySecondsLaterWithoutFinalNotes) {
  FakeSessions::Session& session = start_finishing({{1, {{"id", 1}}}});
  EXPECT_TRUE(std::holds_alternative<Command::Finish>(next_command(session).value));
  t.clock.await_waiters(1);
  // The clock goes from 300 ms to 29.3 s, and pass() takes it to 29.45 s, still short of the 30.3
  // s deadline. The last second brings 30.45 s, and the next pass ends the loop.
  t.clock.advance(std::chrono::seconds(29));
  pass();
  EXPECT_THAT(commands(session), IsEmpty());  // asked once
  EXPECT_FALSE(done.load());
  t.clock.await_waiters(1);
  t.clock.advance(std::chrono::seconds(1));
  join_now();
  EXPECT_FALSE(engine::flag_is_set(flags.lingering));  // no final notes: no Controls, no answers
  const auto ended = followers->named("ended");
  ASSERT_EQ(ended.size(), 1u);
  // The deadline was set and no stop came, so the meeting counts as finished even without final
  // notes.
  EXPECT_EQ(ended[0]["meeting_ended"], true);
  EXPECT_EQ(ended[0]["card_allowed"], false);
  // No notes were kept in this run, so the closing value holds nothing but its mark.
  EXPECT_EQ(ended[0]["final_notes"], (json{{"off", true}}));
}

TEST_F(HostTest, FinalNotesWhileFinishingEndTheLoopRightAfterTheyAreEmittedAndTheMeetingAnswers) {
  FakeSessions::Session& session = start_finishing({{3, {{"id", 3}, {"source", "budget"}}}});
  EXPECT_TRUE(std::holds_alternative<Command::Finish>(next_command(session).value));
  (void)session.events.send(Event{Event::FinalNotes{.notes = {.summary = engine::NotesSummary{.text = "Agreed"}}}});
  // The answering phase: the card was shown, so the finished session keeps answering.
  while (!std::holds_alternative<engine::Controls>(cells().ask_link->copy().state)) std::this_thread::yield();
  // Lingering needs both a finished meeting and final notes; only then does the host hand its
  // Controls to the answering phase.
  EXPECT_TRUE(engine::flag_is_set(flags.lingering));
  EXPECT_EQ(engine_payloads().back()["final"], true);
  // Counted before the answer is sent, so the wait below cannot be satisfied by a payload that was
  // already there.
  const std::size_t before = t.emitter.sent().size();
  (void)session.events.send(
      Event{Event::Answer{.id = 9, .question = "What?", .outcome = {engine::AnswerOutcome::Found{.lines = {3, 99}}}}});
  ASSERT_TRUE(t.emitter.await_sent(before + 1));
  EXPECT_EQ(engine_payloads().back()["quotes"], (json::array({{{"id", 3}, {"source", "budget"}}})));
  // The session's events are still open here, so the release flag is what ends the answering
  // phase.
  engine::raise_flag(flags.release);
  await_end();
  EXPECT_TRUE(std::holds_alternative<app::core::AskLinkClosed>(cells().ask_link->copy().state));
  const auto ended = followers->named("ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]["card_allowed"], true);
  EXPECT_EQ(ended[0]["final_notes"]["summary"]["text"], "Agreed");
  EXPECT_EQ(ended[0]["final_notes"]["final"], true);
  // The lines are freed under the meeting's start time, which the host passes along itself: the
  // cell is already back to 0 when the answering phase begins.
  EXPECT_EQ(followers->named("freed"), std::vector<json>{kStartWallMs});
}

TEST_F(HostTest, StopWhileFinishingEndsAtTheNextPassAndTheAnsweringPhaseGetsNoControls) {
  FakeSessions::Session& session = start_finishing({{1, {{"id", 1}}}});
  (void)next_command(session);
  // The finish deadline is already set, but a raised stop flag overrides it: the loop ends at the
  // top of the next pass and the run does not count as finished.
  engine::raise_flag(flags.stop);
  last_pass();
  EXPECT_FALSE(engine::flag_is_set(flags.lingering));
  // A stopped meeting did not finish: no end card is offered, so no lines are kept for its answers.
  ASSERT_EQ(followers->named("ended").size(), 1u);
  EXPECT_EQ(followers->named("ended")[0]["meeting_ended"], false);
  EXPECT_TRUE(followers->named("freed").empty());
}

TEST_F(HostTest, AFailedStartIsTheFailedStateWithTheRecognizersName) {
  struct Case {
    std::uint8_t kind;
    std::optional<std::string> name;
  };
  // A kind left to the language is the language's: Parakeet for a configuration whose source is not CJK.
  for (const Case& c : {Case{0, "parakeet"}, Case{1, "whisper"}, Case{2, std::nullopt}, Case{3, std::nullopt},
                        Case{engine::kRecognizerByLanguage, "parakeet"}}) {
    app::core::testing::TestApp each;
    app::core::App& app = each.make_with(settings::settings_default());
    FakeSessions refusing;
    // The refused start reports this text, which must reach the page unchanged as the payload's
    // error.
    refusing.refuse = "the engine has no session loop";
    auto recording = std::make_shared<RecordingFollowers>();
    const HostServices refused{.start = refusing.starter(), .meeting_followers = recording->meetings_make()};
    auto [tx, rx] = base::unbounded_channel<app::core::GlossaryUpdate>();
    engine::SessionConfig config;
    config.recognizer_kind = c.kind;
    // Runs on the test's own thread: a refused start skips the event loop, so the call returns
    // without a clock step.
    engine_host_run(
        app,
        {.config = std::move(config),
         .capture = app::core::capture_share_new(0),
         .host = {.flags = app::core::host_flags_new(), .messages = rx, .cells = app.state().engine.cells()}},
        refused);
    json expected = {
        {"kind", "state"}, {"state", "failed"}, {"code", "engine"}, {"error", "the engine has no session loop"}};
    // A kind without a name leaves the key out altogether; a null value would not compare equal.
    if (c.name) expected["recognizer"] = *c.name;
    ASSERT_EQ(each.emitter.sent().size(), 1u);
    EXPECT_EQ(each.emitter.sent()[0].payload, expected) << int(c.kind);
    // The start empties the status first, so this value can only come from the failure the fan-out
    // handled.
    EXPECT_EQ(app.state().engine.cells().status->copy(), std::optional<json>(expected));
    // The end runs after a refused start too, which gives "stopping" and "ended" with no "started"
    // between them.
    EXPECT_THAT(recording->names(), ElementsAre("starting", "stopping", "ended"));  // nothing started
  }
}

TEST_F(HostTest, CpuRecognitionSlowIsArmedOnlyForACpuOrCudaAccelerator) {
  for (const char* accelerator : {"cpu", "cuda", "auto", "directml"}) {
    app::core::testing::TestApp each;
    settings::Settings settings = settings::settings_default();
    settings.accelerator = accelerator;
    app::core::App& app = each.make_with(settings);
    FakeSessions own;
    const HostServices run_services{.start = own.starter(), .meeting_followers = followers->meetings_make()};
    auto [tx, rx] = base::unbounded_channel<app::core::GlossaryUpdate>();
    // This host needs a thread because it waits for the event that is sent only after its session
    // exists.
    std::thread runner([&] {
      engine_host_run(
          app,
          {.capture = app::core::capture_share_new(0),
           .host = {.flags = app::core::host_flags_new(), .messages = rx, .cells = app.state().engine.cells()}},
          run_services);
    });
    FakeSessions::Session& session = own.await_session(0);
    (void)session.events.send(Event{Event::Notice{engine::Notice::RecognitionSlow{}}});
    session.events.reset();
    runner.join();
    std::vector<std::string> notices;
    for (const json& payload : testing::engine_payloads(each.emitter)) notices.push_back(payload["notice"]);
    // For "cpu" the one event gives recognition-slow and then cpu-recognition-slow; for "auto" it
    // gives the first alone.
    const bool armed = std::string_view(accelerator) == "cpu" || std::string_view(accelerator) == "cuda";
    std::vector<std::string> expected = {"recognition-slow"};
    if (armed) expected.emplace_back("cpu-recognition-slow");
    EXPECT_EQ(notices, expected) << accelerator;
  }
}

// A speech queue for the host: the fake and its parts.
struct Speaking {
  std::shared_ptr<speech::testing::FakeSpeechOutput> output = std::make_shared<speech::testing::FakeSpeechOutput>();
  std::shared_ptr<speech::SpeechCounters> counters = std::make_shared<speech::SpeechCounters>();
  // The function captures this object and is called once, during the host's start. From then on
  // the host holds shares of its own, so the object may go after the first pass.
  SpeakingStart start() {
    return [this](app::core::App&, const Result<std::optional<settings::VoicePlan>>&) {
      // The rotation stays empty, so no "offer-speaker-voices" payload joins those a test
      // compares.
      return std::optional<StartedSpeech>(StartedSpeech{.output = output, .counters = counters});
    };
  }
};

TEST_F(HostTest, AMissingVoiceEndsReadingAloudWithOneNotice) {
  Speaking speaking;
  services.speaking = speaking.start();
  start();
  (void)sessions.await_session(0);
  pass();
  EXPECT_TRUE(engine::flag_is_set(cells().read_aloud_on));
  EXPECT_EQ(cells().whisper_speech->copy(), speaking.counters);
  EXPECT_EQ(cells().speech_output->copy(), speaking.output);
  speaking.output->set_error("ko-KR");
  pass();
  // The first pass reports the missing voice; this one shows that the notice is not repeated.
  pass();
  speaking.output->set_error("ko-KR");  // the engine is no longer asked
  pass();
  pass();
  EXPECT_EQ(engine_payloads(), (std::vector<json>{{{"kind", "notice"},
                                                   {"notice", "whisper-unavailable"},
                                                   {"reason", "whisper-no-voice"},
                                                   {"language", "ko-KR"},
                                                   {"bundled", false}}}));
  EXPECT_FALSE(engine::flag_is_set(cells().read_aloud_on));
  EXPECT_EQ(cells().whisper_speech->copy(), nullptr);
  EXPECT_EQ(cells().speech_output->copy(), speaking.output);  // readable until the end
  engine::raise_flag(flags.stop);
  // The slot is emptied at the end because it still holds the queue this host put there.
  await_end();
  EXPECT_EQ(cells().speech_output->copy(), nullptr);
}

TEST_F(HostTest, AHeldDeviceIsReportedWhenItChanges) {
  Speaking speaking;
  services.speaking = speaking.start();
  start();
  (void)sessions.await_session(0);
  pass();
  speaking.output->set_held("Speakers");
  pass();
  // The status is compared with the one last reported, so a second pass with the same device adds
  // nothing.
  pass();
  // A release is a change as well and is reported with held false and an empty device name.
  speaking.output->set_held(std::nullopt);
  pass();
  pass();
  EXPECT_EQ(engine_payloads(),
            (std::vector<json>{{{"kind", "notice"}, {"notice", "speech-held"}, {"held", true}, {"device", "Speakers"}},
                               {{"kind", "notice"}, {"notice", "speech-held"}, {"held", false}, {"device", ""}}}));
}

TEST_F(HostTest, AVoicePerSpeakerIsOffered) {
  Speaking speaking;
  services.speaking = [&](app::core::App&, const Result<std::optional<settings::VoicePlan>>&) {
    return std::optional<StartedSpeech>(StartedSpeech{
        .output = speaking.output,
        .rotation =
            std::make_shared<speech::VoiceRotation>(std::string(), std::vector<speech::VoiceEntry>{{.name = "A"}})});
  };
  start();
  (void)sessions.await_session(0);
  pass();
  // The offer is sent once, during the start, because the started speech carries a rotation.
  EXPECT_THAT(kinds(), ElementsAre("offer-speaker-voices"));
  EXPECT_TRUE(cells().voice_rotation->copy());
}

TEST_F(HostTest, ARealSessionsStatesReachThePages) {
  engine::testing::FakeEngine fake;
  fake.session_loop->load_error = "the recognizer model is missing";
  // The starter refers to the local fake, which is destroyed before the fixture's destructor runs,
  // so the host is joined at the end of this test and not left to the destructor.
  services.start = live_session_starter([&](const SessionStart&) { return fake.services(); });
  engine::SessionConfig config;
  config.recognizer_kind = 0;
  start(std::move(config));
  // How many states precede the failure is not fixed, so each round takes a snapshot and waits for
  // one more payload than it held.
  for (;;) {
    const std::vector<json> sent = engine_payloads();
    if (!sent.empty() && sent.back()["state"] == "failed") break;
    t.emitter.await_sent(sent.size() + 1);
  }
  const json failed = engine_payloads().back();
  EXPECT_EQ(failed["recognizer"], "parakeet");
  EXPECT_EQ(failed["code"], "engine");
  engine::raise_flag(flags.stop);
  await_end();
}

}  // namespace
}  // namespace tavro::app::engine_host
