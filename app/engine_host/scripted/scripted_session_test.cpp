/*
 * Checks the scripted session at three depths: the parser on script text, a session driven by
 * hand, and a script run by the host thread's code. The hand-driven tests share a fixture whose
 * clock moves when a test advances it; a command sent through the session's controls, or a timed
 * line that falls due, takes effect in the next session_receive, which returns the event or
 * SessionTimedOut. The host tests go on from there to the emitted "engine" payloads, the followers
 * and the saved notes file. Script times are sums of the delays so far, so a test must advance the
 * clock to a line's total before it expects that line.
 */
#include "engine_host/scripted/scripted_session.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/state/kept_lines.h"
#include "core/state_steps.h"
#include "core/testing/test_app.h"
#include "engine_host/listening/host_thread.h"
#include "engine_host/testing/host_test_support.h"
#include "engine_host/testing/recording_followers.h"
#include "engine_host/testing/scripted_host_run.h"
#include "meeting/record/meeting_record.h"
#include "meeting/record/record_follower.h"
#include "meeting/saved_notes/notes_folder.h"
#include "sharing/nearby/sharing_followers.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ScriptedHostRun;

TEST(ScriptParse, ReadsTheThreeFormsAndTheirTimes) {
  const auto steps = script_parse(
      "{\"after_ms\": 100, \"event\": {\"kind\": \"discard\", \"id\": 1}}\n"
      "\n"
      "{\"on\": \"ask\", \"event\": {\"kind\": \"answer\", \"outcome\": \"not-said\"}}\n"
      "{\"after_ms\": 50, \"emit\": \"subtitles-keeping\", \"payload\": {\"on\": true}}\r\n"
      "{\"event\": {\"kind\": \"music\"}}\n");
  ASSERT_TRUE(steps) << steps.error().message;
  // Five lines of text give four steps: the blank one makes no step.
  ASSERT_EQ(steps->size(), 4u);
  EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::Event);
  EXPECT_EQ((*steps)[0].at_ms, 100u);
  EXPECT_EQ((*steps)[1].kind, ScriptStep::Kind::Answer);
  EXPECT_EQ((*steps)[1].name, "ask");
  // The blank second line is still counted, so the step's number matches what an editor shows for
  // the script.
  EXPECT_EQ((*steps)[1].line, 3u);
  EXPECT_EQ((*steps)[2].kind, ScriptStep::Kind::Emit);
  // Times add up over the timed lines and an answer line between them adds nothing: 100 + 50 =
  // 150. The "\r" before this line's newline does no harm.
  EXPECT_EQ((*steps)[2].at_ms, 150u);
  EXPECT_EQ((*steps)[2].payload, (json{{"on", true}}));
  // A line without "after_ms" adds 0, so it falls due together with the timed line before it, at
  // 150.
  EXPECT_EQ((*steps)[3].at_ms, 150u);
}

TEST(ScriptParse, ABadLineFailsWithItsNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each text breaks one rule, and the whole message is compared, so a changed wording fails here
  // too. The case with both "event" and "emit" has an empty event that could not decode, yet the
  // error is about the line's form: that check comes first. The last case shows that blank lines
  // count towards the number in the message.
  for (const Case& c : {
           Case{"{\"event\":{\"kind\":\"music\"}}\nnot json", "test session line 2: the JSON text is not valid"},
           Case{"[]", "test session line 1: the line is not an object"},
           Case{"{\"evnt\":{}}", "test session line 1: unknown member \"evnt\""},
           Case{"{\"after_ms\":5}", "test session line 1: a line holds one of \"event\" and \"emit\""},
           Case{"{\"event\":{},\"emit\":\"x\"}", "test session line 1: a line holds one of \"event\" and \"emit\""},
           Case{"{\"after_ms\":-1,\"event\":{\"kind\":\"music\"}}",
                "test session line 1: \"after_ms\" is not an unsigned integer"},
           Case{"{\"on\":\"asks\",\"event\":{\"kind\":\"music\"}}", "test session line 1: unknown command \"asks\""},
           Case{"{\"on\":\"ask\",\"after_ms\":1,\"event\":{\"kind\":\"music\"}}",
                "test session line 1: an answer holds \"on\" and \"event\" only"},
           Case{"{\"emit\":\"engine\"}",
                "test session line 1: \"emit\" names the engine's event: write it as \"event\""},
           Case{"{\"emit\":\"x\",\"payload\":[1]}", "test session line 1: \"payload\" is not an object"},
           Case{"{\"event\":{\"kind\":\"music\"},\"payload\":{}}",
                "test session line 1: only an \"emit\" line holds a \"payload\""},
           Case{"\n\n{\"event\":{\"kind\":\"nothing\"}}", "test session line 3: unknown kind \"nothing\""},
       }) {
    const auto steps = script_parse(c.text);
    ASSERT_FALSE(steps) << c.text;
    EXPECT_EQ(steps.error().message, c.error);
  }
}

TEST(ScriptParse, AtMostTenThousandLines) {
  std::string text;
  for (std::size_t i = 0; i < kScriptMaxLines; ++i) text += "\n";
  EXPECT_TRUE(script_parse(text));
  text += "{\"event\":{\"kind\":\"music\"}}";
  const auto steps = script_parse(text);
  ASSERT_FALSE(steps);
  EXPECT_EQ(steps.error().message, "test session: more than 100000 lines");
}

TEST(CommandScriptName, SnakeCaseOfTheCommand) {
  EXPECT_EQ(command_script_name(engine::Command{engine::Command::Ask{}}), "ask");
  EXPECT_EQ(command_script_name(engine::Command{engine::Command::TakeNotes{}}), "take_notes");
  // A name of two words gets its underscore at the inner capital: ListenerPacks becomes
  // listener_packs. Scripts must spell the command this way after "on".
  EXPECT_EQ(command_script_name(engine::Command{engine::Command::ListenerPacks{}}), "listener_packs");
}

// An unset variable and an empty one both mean no test session. The third lookup answers to one
// name only, so it also pins which variable is read.
TEST(TestSessionPath, OnlyAVariableThatNamesSomething) {
  EXPECT_FALSE(test_session_path([](std::string_view) { return std::optional<std::string>(); }));
  EXPECT_FALSE(test_session_path([](std::string_view) { return std::optional<std::string>(""); }));
  EXPECT_EQ(test_session_path([](std::string_view name) {
              return name == "TAVRO_TEST_SESSION" ? std::optional<std::string>("/tmp/s.jsonl") : std::nullopt;
            }),
            std::optional<std::filesystem::path>("/tmp/s.jsonl"));
}

// The starter keeps using the emitter and the clock for as long as its session lives. Both are
// fixture members, while the tests hold their sessions as locals of the test body, so each session
// is destroyed first.
class ScriptedTest : public ::testing::Test {
 protected:
  // Writes the script to a file and starts a session on it through the real starter. It returns a
  // value, so it cannot use ASSERT macros; a failed start throws instead, which GoogleTest reports
  // as a failure of the test with the parser's message.
  std::unique_ptr<SessionHandle> start(const std::string& script, bool paused = false) {
    const auto path = folder.file("session.jsonl", script);
    engine::SessionConfig config;
    config.start_paused = paused;
    auto session = scripted_session_starter(path, emitter, clock)(std::move(config), {});
    if (!session) throw std::runtime_error(session.error().message);
    return std::move(*session);
  }

  base::testing::TempFolder folder{"tavro-script"};
  app::core::testing::FakeEmitter emitter;
  base::ManualClock clock;
};

TEST_F(ScriptedTest, ReplaysTimedLinesAtTheirTimes) {
  auto session = start(
      "{\"after_ms\":0,\"event\":{\"kind\":\"discard\",\"id\":1}}\n"
      "{\"after_ms\":200,\"emit\":\"subtitles-keeping\",\"payload\":{\"n\":1}}\n"
      "{\"after_ms\":100,\"event\":{\"kind\":\"discard\",\"id\":2}}\n");
  // The first line is due at 0 ms, so it comes back although the clock has not moved; the 150 ms
  // are only the longest the call may wait.
  auto first = session->session_receive(std::chrono::milliseconds(150), clock);
  EXPECT_EQ(std::get<Event>(first), (Event{Event::Discard{.id = 1}}));
  // The clock now stands at 150 ms, short of the emit at 200 ms and the second discard at 200 +
  // 100 = 300 ms, so the receive times out and nothing is emitted.
  clock.advance(std::chrono::milliseconds(150));
  EXPECT_TRUE(std::holds_alternative<SessionTimedOut>(session->session_receive(std::chrono::milliseconds(0), clock)));
  EXPECT_TRUE(emitter.sent().empty());
  clock.advance(std::chrono::milliseconds(150));  // 300 ms: the emit and the second discard are due
  // A single receive handles both due lines: it sends the window event through the emitter on its
  // way and returns the engine event. An emit line never comes back as a result of its own.
  auto second = session->session_receive(std::chrono::milliseconds(0), clock);
  EXPECT_EQ(std::get<Event>(second), (Event{Event::Discard{.id = 2}}));
  ASSERT_EQ(emitter.sent().size(), 1u);
  EXPECT_EQ(emitter.sent()[0].event, "subtitles-keeping");
  EXPECT_EQ(emitter.sent()[0].target, "*");
  EXPECT_TRUE(std::holds_alternative<SessionTimedOut>(session->session_receive(std::chrono::milliseconds(0), clock)));
}

TEST_F(ScriptedTest, AnswersACommandWithItsIdAndQuestionAndTellsStderr) {
  auto session = start(
      "{\"on\":\"ask\",\"event\":{\"kind\":\"answer\",\"outcome\":\"not-said\"}}\n"
      "{\"on\":\"ask\",\"event\":{\"kind\":\"answer\",\"outcome\":\"no-lines\"}}\n");
  // Installed after the start and before the first command, so it holds just the lines that the
  // commands and the pause cause.
  base::LogCapture capture;
  engine::Controls controls = session->session_controls();
  engine::controls_ask(controls, 7, "Who decides?");
  auto answer = session->session_receive(std::chrono::milliseconds(0), clock);
  const auto& a = std::get<Event::Answer>(std::get<Event>(answer).value);
  // The script's answer has neither an id nor a question; both come from the command, here 7 and
  // "Who decides?".
  EXPECT_EQ(a.id, 7u);
  EXPECT_EQ(a.question, "Who decides?");
  EXPECT_TRUE(std::holds_alternative<engine::AnswerOutcome::NotSaid>(a.outcome.value));
  // Two asks wait in the queue but one answer line is left. The first to arrive takes it, so id 8
  // is answered and 9 ends in a timeout, though it is still logged as the third "ask".
  engine::controls_ask(controls, 8, "When?");
  engine::controls_ask(controls, 9, "Where?");  // no answer is left for it
  auto next = session->session_receive(std::chrono::milliseconds(0), clock);
  EXPECT_EQ(std::get<Event::Answer>(std::get<Event>(next).value).id, 8u);
  EXPECT_TRUE(std::holds_alternative<SessionTimedOut>(session->session_receive(std::chrono::milliseconds(0), clock)));
  // The log line for a changed flag is written during a receive, so one more call is needed before
  // the captured lines are compared; its result does not matter.
  engine::controls_set_paused(controls, true);
  (void)session->session_receive(std::chrono::milliseconds(0), clock);
  EXPECT_THAT(capture.lines(), ElementsAre("scripted session: ask", "scripted session: ask", "scripted session: ask",
                                           "scripted session: paused true"));
}

TEST_F(ScriptedTest, TellsStderrTheScreensTextAsOneJsonString) {
  auto session = start("");
  base::LogCapture capture;
  engine::Controls controls = session->session_controls();
  engine::controls_screen_text(controls, "Agenda\nBudget \"Q3\"");
  // The byte 0xff cannot occur in UTF-8, and nlohmann::json's dump throws on such text by default.
  // The expected output has the bytes ef bf bd in its place, the UTF-8 form of the replacement
  // character U+FFFD.
  engine::controls_screen_text(controls, "bad \xff byte");
  (void)session->session_receive(std::chrono::milliseconds(0), clock);
  // One line each, whatever the text holds: its new lines and quotes escaped, a broken byte replaced.
  EXPECT_THAT(capture.lines(), ElementsAre("scripted session: screen_text \"Agenda\\nBudget \\\"Q3\\\"\"",
                                           "scripted session: screen_text \"bad \xef\xbf\xbd byte\""));
}

TEST_F(ScriptedTest, ACommandArrivingWhileItWaitsIsAnsweredAtOnce) {
  auto session = start("{\"on\":\"recall\",\"event\":{\"kind\":\"recall\",\"summary\":\"We agreed.\"}}\n");
  engine::Controls controls = session->session_controls();
  // The asker holds back until the receive is waiting on the clock, so the command arrives in the
  // middle of the wait. Nobody advances the clock, so the ten seconds never run out: the receive
  // can return only because the command wakes it.
  std::thread asker([&] {
    clock.await_waiters(1);
    engine::controls_recall(controls, 30);
  });
  auto recall = session->session_receive(std::chrono::seconds(10), clock);
  // Joined before the expectation, because destroying a std::thread that is still joinable ends
  // the whole program.
  asker.join();
  EXPECT_EQ(std::get<Event::Recall>(std::get<Event>(recall).value).summary, std::optional<std::string>("We agreed."));
}

TEST_F(ScriptedTest, FinishEndsTheScriptWithItsFinalNotes) {
  auto session = start(
      "{\"after_ms\":1000,\"event\":{\"kind\":\"discard\",\"id\":1}}\n"
      "{\"on\":\"finish\",\"event\":{\"kind\":\"notes\",\"final\":true,\"summary\":{\"text\":\"Done\"}}}\n");
  engine::Controls controls = session->session_controls();
  engine::controls_finish(controls);
  auto notes = session->session_receive(std::chrono::milliseconds(0), clock);
  const auto& summary = std::get<Event::FinalNotes>(std::get<Event>(notes).value).notes.summary;
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->text, "Done");
  // Two seconds is well past the dropped line's 1000 ms. The timeout shows that the line is gone,
  // and also that no empty final notes follow once the script has given its own.
  clock.advance(std::chrono::seconds(2));
  EXPECT_TRUE(std::holds_alternative<SessionTimedOut>(session->session_receive(std::chrono::milliseconds(0), clock)));
}

// A finish line that is not final notes is answered first, and the session then adds empty final
// notes itself. Whoever waits for the meeting's end can therefore count on a FinalNotes event from
// any script.
TEST_F(ScriptedTest, FinishWithoutFinalNotesGivesEmptyOnes) {
  auto session = start("{\"on\":\"finish\",\"event\":{\"kind\":\"notice\",\"notice\":\"caught-up\"}}\n");
  engine::Controls controls = session->session_controls();
  engine::controls_finish(controls);
  EXPECT_TRUE(std::holds_alternative<Event::Notice>(
      std::get<Event>(session->session_receive(std::chrono::milliseconds(0), clock)).value));
  EXPECT_EQ(std::get<Event>(session->session_receive(std::chrono::milliseconds(0), clock)),
            (Event{Event::FinalNotes{}}));
}

// The starting value of the flag is no change: the first receive logs nothing although the session
// is paused, and only the later switch to false gives a line.
TEST_F(ScriptedTest, AStartPausedSessionLogsOnlyChanges) {
  auto session = start("", /*paused=*/true);
  base::LogCapture capture;
  engine::Controls controls = session->session_controls();
  EXPECT_TRUE(engine::controls_paused(controls));
  (void)session->session_receive(std::chrono::milliseconds(0), clock);
  engine::controls_set_paused(controls, false);
  (void)session->session_receive(std::chrono::milliseconds(0), clock);
  EXPECT_THAT(capture.lines(), ElementsAre("scripted session: paused false"));
}

TEST_F(ScriptedTest, AScriptTooLargeOrMissingFailsTheStart) {
  // One byte over 16 << 20, that is 16777217 newlines. This is far beyond the line limit too, so
  // the message shows that the size is checked before the text is parsed.
  const auto big = folder.file("big.jsonl", std::string(kScriptMaxBytes + 1, '\n'));
  auto session = scripted_session_starter(big, emitter, clock)({}, {});
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().message, "test session: the file is too large");
  auto missing = scripted_session_starter(folder.path() / "none.jsonl", emitter, clock)({}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "test session: the file does not exist");
}

// A short meeting: listening, a partial, then one translated line.
constexpr std::string_view kGreetingMeeting =
    "{\"after_ms\":0,\"event\":{\"kind\":\"state\",\"state\":\"listening\",\"device\":\"Mic\"}}\n"
    "{\"after_ms\":100,\"event\":{\"kind\":\"partial\",\"id\":1,\"source\":\"hel\"}}\n"
    "{\"after_ms\":100,\"event\":{\"kind\":\"line\",\"id\":1,\"source\":\"hello\",\"target\":\"안녕\","
    "\"lang\":{\"source\":\"en\",\"target\":\"ko\"}}}\n";

// The whole: a script run by the real host reaches the pages as "engine" payloads, in order, through the
// followers.
TEST(ScriptedHost, AScriptedMeetingReachesThePagesThroughTheHost) {
  app::core::testing::TestApp t;
  base::testing::TempFolder folder{"tavro-script"};
  const auto path =
      folder.file("meeting.jsonl", std::string(kGreetingMeeting) +
                                       "{\"on\":\"finish\",\"event\":{\"kind\":\"notes\",\"final\":true}}\n");
  app::core::App& app = t.make_with(settings::settings_default());
  auto followers = std::make_shared<testing::RecordingFollowers>();
  ScriptedHostRun host(t, app, path, followers->meetings_make(), [&followers](app::core::App& app, std::uint64_t run) {
    app::core::EventFollowers events = followers->events();
    // Added last on purpose: this follower marks the payload with "run", and the recorders before
    // it must see the payload unmarked. In another order the comparison with the recorded line
    // below would fail.
    events.push_back(app::core::kept_lines_follower(app, run));
    return events;
  });
  // Runs until the script's three timed events are out (state, partial, line, the last at 200 ms).
  // Finishing earlier would drop the timed lines still to come; finishing now adds the notes as
  // the fourth payload.
  host.advance_until([&] { return t.emitter.sent().size() >= 3; });
  host.finish();

  std::vector<std::string> kinds;
  for (const auto& sent : t.emitter.sent()) {
    EXPECT_EQ(sent.event, "engine");
    kinds.push_back(sent.payload["kind"]);
  }
  EXPECT_THAT(kinds, ElementsAre("state", "partial", "line", "notes"));
  const json line = t.emitter.sent()[2].payload;
  EXPECT_TRUE(line["checked"].is_array());  // made by the real payload code
  EXPECT_EQ(line["run"], 1);
  // The script's state event has no languages; the host puts them into its listening state from
  // the settings.
  EXPECT_EQ(t.emitter.sent()[0].payload["languages"]["target"], "ko");
  EXPECT_EQ(followers->named("saved_notes_take_event").size(), 4u);
  json saved = line;
  saved.erase("run");  // the kept lines mark it after the followers had it
  EXPECT_EQ(followers->named("saved_notes_take_event")[2], saved);
  // One past the id of the only line, 1.
  EXPECT_EQ(app.state().engine.cells().next_line_id->load(), 2u);
}

// The program's followers keep the meeting record of a scripted meeting run by the real host; its saving
// switch writes the meeting's file beside the settings file that TAVRO_CONFIG names.
TEST(ScriptedHost, TheMeetingRecordFollowsTheMeetingAndItsFileIsWrittenBesideTheConfig) {
  app::core::testing::TestApp t;
  // Set before the app is made. The notes folder is derived from this path: cfg/config.json gives
  // cfg/meeting-notes.
  t.env["TAVRO_CONFIG"] = (t.home / "cfg" / "config.json").string();
  base::testing::TempFolder folder{"tavro-script"};
  const auto path =
      folder.file("meeting.jsonl",
                  std::string(kGreetingMeeting) +
                      "{\"on\":\"finish\",\"event\":{\"kind\":\"notes\",\"final\":true,\"topics\":[{\"title\":\"Hi\","
                      "\"line\":1}]}}\n");
  app::core::App& app = t.make_with(settings::settings_default());
  const auto meetings = [](app::core::App& app) {
    return app::core::MeetingFollowers{sharing::nearby_meeting_follower(app), meeting::meeting_record_follower(app)};
  };
  ScriptedHostRun host(t, app, path, meetings, [](app::core::App& app, std::uint64_t) {
    return app::core::EventFollowers{meeting::saved_notes_follower(app)};
  });
  // The line is the script's last timed event, so once the record holds it the start and the
  // languages can be checked and nothing timed is left for the finish to drop.
  host.advance_until([&] { return meeting::notes_line_count(app) >= 1; });
  // Read while the meeting runs, because the file's name is built from it: a start of 5000 would
  // give tavro-notes-5000.json.
  const std::uint64_t start = app.state().engine.cells().start_ms->load();
  EXPECT_EQ(meeting::meeting_notes(app).copy().meeting_start, start);
  EXPECT_EQ(meeting::meeting_notes(app).copy().mine, "ko");
  const std::filesystem::path notes = meeting::saved_notes_dir(app);
  EXPECT_EQ(notes, t.home / "cfg" / "meeting-notes");
  // Saving has to be switched on before the finish: the end of the meeting resets the record and
  // turns saving off. No value returned means that the switch succeeded.
  ASSERT_EQ(meeting::notes_saving_switch(app, notes, true, true, false), std::nullopt);
  host.finish();

  const std::filesystem::path file = notes / ("tavro-notes-" + std::to_string(start) + ".json");
  const json saved = json::parse(base::testing::read_text(file));
  EXPECT_EQ(saved["started"], start);
  ASSERT_EQ(saved["transcript"].size(), 1u);
  EXPECT_EQ(saved["transcript"][0]["source"], "hello");
  // "en" comes from the scripted line's own "lang" object. The inner braces around it make a JSON
  // array, so "heard" is a list while "mine" is a single code.
  EXPECT_EQ(saved["languages"], (json{{"heard", {"en"}}, {"mine", "ko"}}));
  EXPECT_EQ(saved["notes"]["topics"][0]["title"], "Hi");  // the final notes, before the record's reset
  // The meeting is over: the record starts afresh and saving is off.
  EXPECT_EQ(meeting::notes_line_count(app), 0u);
  EXPECT_EQ(meeting::notes_status(app)["on"], false);
}

TEST(ScriptedHost, ABadLineIsTheFailedStateNamingIt) {
  app::core::testing::TestApp t;
  base::testing::TempFolder folder{"tavro-script"};
  const auto path = folder.file(
      "meeting.jsonl", "{\"event\":{\"kind\":\"music\"}}\n{\"after_ms\":\"soon\",\"event\":{\"kind\":\"music\"}}\n");
  app::core::App& app = t.make_with(settings::settings_default());
  const HostServices services{.start = scripted_session_starter(path, app.emitter(), app.clock()),
                              .meeting_followers = {}};
  auto [tx, rx] = base::unbounded_channel<app::core::GlossaryUpdate>();
  // Called directly on the test's thread: the start fails, so the run returns by itself and needs
  // neither a finish nor a moving clock.
  engine_host_run(app,
                  {.capture = app::core::capture_share_new(0),
                   .host = {.flags = app::core::host_flags_new(), .messages = rx, .cells = app.state().engine.cells()}},
                  services);
  // The script's first line is good, yet its music event is not emitted: the whole script is
  // parsed before anything is replayed, so the failed state is the one payload sent.
  ASSERT_EQ(t.emitter.sent().size(), 1u);
  EXPECT_EQ(t.emitter.sent()[0].payload,
            (json{{"kind", "state"},
                  {"state", "failed"},
                  {"code", "engine"},
                  {"error", "test session line 2: \"after_ms\" is not an unsigned integer"},
                  {"recognizer", "parakeet"}}));  // the default configuration's language gives Parakeet
}

}  // namespace
}  // namespace tavro::app::engine_host
