/*
 * Runs the mark commands through the command dispatch of a test App and checks the places where a
 * mark shows: the command's answer, the events sent to the windows and the saved-notes file. A
 * test calls make first, which opens the meeting record, then live once it needs a session, and
 * feeds lines in as engine payloads. The clock moves only when a test moves it, so the times of
 * marks are compared exactly.
 */
#include "meeting/record/marks.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "meeting/record/meeting_record.h"
#include "settings/record.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Serves as both the clock's first reading and the meeting's start, so a mark made before later()
// has exactly this "at", and the saved file carries it in its name.
constexpr std::uint64_t kMarksStart = 1767225600000;

// MarksTest: an App in a meeting that started at kMarksStart, saving into <home>/notes once asked, with the marks'
// commands dispatched as the pages call them.
class MarksTest : public ::testing::Test {
 protected:
  // Must run before the other helpers, which use `app`. The notes folder lies inside the test's
  // temporary home, and the clock is set before the App is built. The record is started here but
  // no engine session is, so mark_moment still answers kMarkNoMeeting until live().
  core::App& make(settings::Settings settings = settings::settings_default()) {
    settings.notes_dir = (t.home / "notes").string();
    t.clock.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(kMarksStart)));
    app = &t.make_with(std::move(settings));
    meeting_record_start(*app, kMarksStart, "en");
    return *app;
  }
  // Puts a held host into the App's engine state, which is what the commands take for a live
  // session. Resetting `host` ends it again.
  void live() { host.emplace(app->state().engine); }
  // Takes the same way in as a real final line. The target is made from the source ("Budget" gives
  // "T:Budget"), so a test can tell that the translation came through with the right line.
  void line(std::uint64_t id, std::string source) {
    saved_notes_take_event(*app, {{"kind", "line"}, {"id", id}, {"source", source}, {"target", "T:" + source}});
  }
  // A partial makes `id` the line being drafted without adding it to the final lines.
  void spoken(std::uint64_t id) { saved_notes_take_event(*app, {{"kind", "partial"}, {"id", id}, {"text", "…"}}); }
  void later(std::chrono::milliseconds by) { t.clock.advance(by); }

  // Registers the commands anew for each call and collects the answers through the reply's
  // callback. A command that never replies gives an Internal error instead of reading an empty
  // list.
  Result<json> call(const std::string& name, const json& args) {
    core::CommandHandlers handlers;
    EXPECT_TRUE(marks_commands_add(handlers));
    std::vector<Result<json>> got;
    core::InvokeReply reply(name, [&got](Result<json> answer) { got.push_back(std::move(answer)); });
    EXPECT_TRUE(
        core::dispatch_command(*app, core::InvokeCall{name, core::CallArguments{args}, "captions", reply}, handlers));
    // Runs the queued tasks to the end, so an answer that was posted as a task has arrived before
    // `got` is read.
    t.tasks.run_all();
    if (got.empty()) return fail(ErrorKind::Internal, "no reply");
    return got.back();
  }
  // An unexpected success comes back as "(answered ...)", which matches none of the refusal words,
  // so the failed expectation prints what was answered.
  std::string refusal(const std::string& name, const json& args) {
    const Result<json> reply = call(name, args);
    return reply ? "(answered " + reply->dump() + ")" : reply.error().message;
  }
  // sent: the events `event` with their targets.
  std::vector<std::pair<std::string, json>> sent(std::string_view event) const {
    std::vector<std::pair<std::string, json>> out;
    for (const auto& one : t.emitter.sent()) {
      if (one.event == event) out.emplace_back(one.target, one.payload);
    }
    return out;
  }
  // Right only for a meeting that make() started, as the name is built from kMarksStart.
  fs::path saved_file() const { return t.home / "notes" / ("tavro-notes-" + std::to_string(kMarksStart) + ".json"); }
  // Parsing with exceptions off turns unreadable text into a value that is no object; that and a
  // file without "marks" both give null.
  json saved_marks() const {
    const json read = json::parse(base::testing::read_text(saved_file()), nullptr, false);
    return read.is_object() && read.contains("marks") ? read["marks"] : json();
  }

  core::testing::TestApp t;
  core::App* app = nullptr;
  std::optional<core::testing::HeldHost> host;
};

TEST_F(MarksTest, MarkingIsRefusedWhileViewingWithoutAMeetingAndWithoutALine) {
  settings::Settings viewing = settings::settings_default();
  viewing.profile = "viewing";
  make(viewing);
  // With a session running, the profile is the only thing left that can explain the first refusal.
  live();
  EXPECT_EQ(refusal("mark_moment", {{"id", nullptr}}), kMarkViewing);
  host.reset();
  app->state().settings.replace(settings::settings_default());
  EXPECT_EQ(refusal("mark_moment", {{"id", nullptr}}), kMarkNoMeeting);
  live();
  EXPECT_EQ(refusal("mark_moment", {{"id", nullptr}}), kMarkNothing);  // no final line yet
  spoken(3);
  EXPECT_EQ(refusal("mark_moment", {{"id", nullptr}}), kMarkNothing);  // the line being spoken is not taken
  EXPECT_EQ(refusal("mark_moment", {{"id", 9}}), kMarkNothing);        // neither final nor being spoken
  EXPECT_THAT(sent("marks"), IsEmpty());
}

TEST_F(MarksTest, TheLineBeingSpokenWaitsUntilItIsFinalAndIsNotSavedBefore) {
  make();
  live();
  // The switch returns an error text or none, so false means that saving went on. Transcript and
  // bilingual are both off here.
  ASSERT_FALSE(notes_saving_switch(*app, t.home / "notes", true, false, false));
  line(1, "Hello");
  spoken(2);
  const auto marked = call("mark_moment", {{"id", 2}});
  ASSERT_TRUE(marked) << marked.error().message;
  EXPECT_EQ((*marked)["id"], 2);
  const json waiting = {{"at", kMarksStart},  {"id", 2},           {"label", ""},    {"source", nullptr},
                        {"speaker", nullptr}, {"target", nullptr}, {"waiting", true}};
  EXPECT_EQ((*marked)["marks"], json::array({waiting}));
  EXPECT_EQ(saved_marks(), nullptr);  // not in the saved list while it is spoken
  // The final line has the id the draft had, so the waiting mark finds it without being made
  // again.
  line(2, "Budget");
  EXPECT_EQ(notes_marks(*app)[0]["waiting"], false);
  EXPECT_EQ(saved_marks(), json::array({{{"at", kMarksStart}, {"id", 2}, {"label", ""}}}));  // no captions saved
  // Each change and the line's arrival sent the list to every window.
  const auto events = sent("marks");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "*");
  EXPECT_EQ(events[1].second["marks"][0]["target"], "T:Budget");
}

TEST_F(MarksTest, MarkingTwiceKeepsTheFirstTimeAndLabel) {
  make();
  live();
  line(1, "Hello");
  ASSERT_TRUE(call("mark_moment", {{"id", nullptr}}));
  ASSERT_TRUE(call("label_moment", {{"id", 1}, {"label", "First"}}));
  // If marking again took the new time, "at" would be kMarksStart + 120'000 instead of
  // kMarksStart.
  later(std::chrono::minutes(2));
  const auto again = call("mark_moment", {{"id", 1}});
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["marks"][0]["at"], kMarksStart);
  EXPECT_EQ((*again)["marks"][0]["label"], "First");
  EXPECT_EQ(sent("marks").size(), 3u);  // the list goes out again, unchanged
}

TEST_F(MarksTest, TheFiveHundredAndFirstMarkIsRefusedAsFull) {
  make();
  live();
  for (std::uint64_t id = 1; id <= 501; ++id) line(id, "line " + std::to_string(id));
  for (std::uint64_t id = 1; id <= 500; ++id) ASSERT_TRUE(call("mark_moment", {{"id", id}})) << id;
  const std::size_t events = sent("marks").size();
  EXPECT_EQ(refusal("mark_moment", {{"id", 501}}), kMarksFull);
  EXPECT_EQ(notes_marks(*app).size(), 500u);
  EXPECT_EQ(sent("marks").size(), events);
  EXPECT_TRUE(call("mark_moment", {{"id", 500}}));  // one marked already is still answered
}

TEST_F(MarksTest, LabelsAreNormalisedAndCut) {
  make();
  live();
  line(1, "Hello");
  ASSERT_TRUE(call("mark_moment", {{"id", 1}}));
  // Runs of whitespace become one space, the ends are trimmed and 60 characters are kept. In the
  // third case 59 y's, one space and z make 61; the cut to 60 leaves a space at the end, which
  // goes too, so 59 remain.
  const struct {
    std::string given;
    std::string stored;
  } cases[] = {
      {"  Budget \t  agreed\n for  Q3 ", "Budget agreed for Q3"},
      {std::string(70, 'x'), std::string(60, 'x')},
      {std::string(59, 'y') + "  z", std::string(59, 'y')},
      {"    ", ""},
  };
  // The cases relabel one mark in turn, and each stored label differs from the one before. The
  // last therefore shows that a label of spaces clears the 59 y's.
  for (const auto& c : cases) {
    const auto list = call("label_moment", {{"id", 1}, {"label", c.given}});
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)[0]["label"], c.stored) << c.given;
  }
}

TEST_F(MarksTest, LabellingOrUnmarkingALineWithoutAMarkChangesNothing) {
  make();
  live();
  line(1, "Hello");
  line(2, "There");
  ASSERT_TRUE(call("mark_moment", {{"id", 1}}));
  const json before = notes_marks(*app);
  const std::size_t events = sent("marks").size();
  EXPECT_EQ(call("label_moment", {{"id", 2}, {"label", "x"}}), Result<json>(before));
  EXPECT_EQ(call("unmark_moment", {{"id", 2}}), Result<json>(before));
  EXPECT_EQ(call("label_moment", {{"id", 1}, {"label", ""}}), Result<json>(before));  // the same label
  EXPECT_EQ(sent("marks").size(), events);
  EXPECT_EQ(call("unmark_moment", {{"id", 1}}), Result<json>(json::array()));
  EXPECT_EQ(sent("marks").size(), events + 1);
  EXPECT_EQ(call("marks_status", json::object()), Result<json>(json::array()));
}

TEST_F(MarksTest, ThreeMarksOfASavedMeetingAreInItsFileWithTheirLabels) {
  make();
  live();
  ASSERT_FALSE(notes_saving_switch(*app, t.home / "notes", true, true, false));
  for (std::uint64_t id = 1; id <= 4; ++id) line(id, "line " + std::to_string(id));
  for (std::uint64_t id : {1, 3}) ASSERT_TRUE(call("mark_moment", {{"id", id}}));
  // Only the third mark is made after this step, so its "at" is 30'000 ms past the start while the
  // first two keep the start itself.
  later(std::chrono::seconds(30));
  ASSERT_TRUE(call("mark_moment", {{"id", nullptr}}));  // the newest line, 4
  ASSERT_TRUE(call("label_moment", {{"id", 3}, {"label", " Decision "}}));
  const json marks = saved_marks();
  ASSERT_EQ(marks.size(), 3u) << marks.dump();
  EXPECT_EQ(marks[0]["id"], 1);
  EXPECT_EQ(marks[1]["label"], "Decision");
  EXPECT_EQ(marks[2]["id"], 4);
  EXPECT_EQ(marks[2]["at"], kMarksStart + 30'000);
}

TEST_F(MarksTest, TheShortcutReachesTheLiveWindowOnlyDuringAMeeting) {
  settings::Settings room = settings::settings_default();
  room.mode = "room";
  room.room_view = true;
  room.profile = "viewing";
  make(room);
  mark_shortcut_action(*app);  // viewing
  // A settings record is replaced whole, so the lambda copies `room` and changes the profile
  // alone; the window choice stays the same for the next two presses.
  app->state().settings.replace([&] {
    settings::Settings meeting = room;
    meeting.profile = "meeting";
    return meeting;
  }());
  mark_shortcut_action(*app);  // no session
  EXPECT_THAT(sent("mark-moment"), IsEmpty());
  live();
  mark_shortcut_action(*app);
  EXPECT_THAT(sent("mark-moment"), ElementsAre(std::pair<std::string, json>("room", nullptr)));
  // The default settings do not choose the room window, so the same shortcut now goes to
  // "captions".
  app->state().settings.replace(settings::settings_default());
  mark_shortcut_action(*app);
  EXPECT_EQ(sent("mark-moment").back().first, "captions");
}

}  // namespace
}  // namespace tavro::app::meeting
