#include "meeting/commands/meeting_commands.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/lifecycle/share_folder.h"
#include "core/testing/test_app.h"
#include "meeting/commands/notes_share.h"
#include "meeting/saved_notes/notes_retention.h"
#include "settings/record.h"

namespace tavro::app::meeting {
namespace {

using base::testing::read_text;
using nlohmann::json;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

std::string error_of(const Result<json>& reply) {
  return reply ? "(no error: " + reply->dump() + ")" : reply.error().message;
}

// meeting_reply: the reply of the meetings' command `name` from the window `window`, once the test's task
// queue has run.
Result<json> meeting_reply(core::testing::TestApp& t, const std::string& name, const json& args,
                           std::string window = "saved") {
  core::CommandHandlers handlers;
  EXPECT_TRUE(meeting_commands_add(handlers));
  std::vector<Result<json>> got;
  core::InvokeReply reply(name, [&got](Result<json> answer) { got.push_back(std::move(answer)); });
  EXPECT_TRUE(core::dispatch_command(
      *t.app, core::InvokeCall{name, core::CallArguments{args}, std::move(window), reply}, handlers));
  t.tasks.run_all();
  if (got.empty()) return fail(ErrorKind::Internal, "no reply");
  return got.back();
}

// MeetingCommandsTest: an App saving into <home>/notes, with the meetings' handlers; a task's reply arrives once the
// test's task queue has run.
class MeetingCommandsTest : public ::testing::Test {
 protected:
  MeetingCommandsTest() {
    settings::Settings settings = settings::settings_default();
    settings.notes_dir = notes.string();
    app = &t.make_with(settings);
    (void)t.windows.create({.decl = {.label = "saved"}});
    t.windows.set_native_id("saved", 41);
  }

  Result<json> call(const std::string& name, const json& args, std::string window = "saved") {
    return meeting_reply(t, name, args, std::move(window));
  }
  fs::path save(std::string_view id, const json& value) {
    fs::create_directories(notes);
    const fs::path file = notes / (std::string(id) + ".json");
    base::testing::write_text(file, value.dump());
    return file;
  }

  core::testing::TestApp t;
  const fs::path notes = t.home / "notes";
  core::App* app = nullptr;
};

TEST_F(MeetingCommandsTest, AnIdOfAnyOtherShapeIsRefusedBeforeTheDisk) {
  const fs::path planted = save("tavro-notes-12", {{"tavro_notes", -1}});
  save("tavro-notes-123456789012345678901", {{"tavro_notes", 1}});
  for (const std::string id : {"tavro-notes-", "tavro-notes-123456789012345678901", "tavro-notes-1a2",
                               "../notes/tavro-notes-1", "tavro-notes-12"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(error_of(call("saved_notes_get", {{"id", id}})), "not a saved meeting: " + id);
  }
  for (const std::string id : {"tavro-notes-", "tavro-notes-123456789012345678901", "tavro-notes-1a2"}) {
    EXPECT_EQ(error_of(call("saved_notes_delete", {{"id", id}})), "not a saved meeting: " + id);
  }
  EXPECT_TRUE(fs::exists(notes / "tavro-notes-123456789012345678901.json"));
  EXPECT_TRUE(fs::exists(planted));
}

TEST_F(MeetingCommandsTest, GetAnswersTheFileWholeAndDeleteRemovesItOnce) {
  const json saved = {{"tavro_notes", 1}, {"started", 7}, {"notes", {{"summary", {{"text", "Launch moved"}}}}}};
  const fs::path file = save("tavro-notes-7", saved);
  EXPECT_EQ(call("saved_notes_get", {{"id", "tavro-notes-7"}}), Result<json>(saved));
  EXPECT_EQ(call("saved_notes_delete", {{"id", "tavro-notes-7"}}), Result<json>(json(nullptr)));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(call("saved_notes_delete", {{"id", "tavro-notes-7"}}));  // gone already: an error
  EXPECT_FALSE(call("saved_notes_get", {{"id", "tavro-notes-7"}}));
}

TEST_F(MeetingCommandsTest, TheListHasTheFolderTheMeetingsAndTheKeepObject) {
  save("tavro-notes-1", {{"tavro_notes", 1}, {"started", 1000}, {"notes", {{"summary", {{"text", "launch moved"}}}}}});
  save("tavro-notes-2", {{"tavro_notes", 1}, {"started", 2000}});
  const auto listed = call("saved_notes_list", {{"query", ""}});
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_EQ(listed->at("dir"), notes.string());
  EXPECT_EQ(listed->at("keep"), notes_retention_status(*app));
  ASSERT_EQ(listed->at("meetings").size(), 2u);
  EXPECT_EQ(listed->at("meetings")[0].at("id"), "tavro-notes-2");

  const auto searched = call("saved_notes_list", {{"query", " Launch "}});
  ASSERT_TRUE(searched);
  ASSERT_EQ(searched->at("meetings").size(), 1u);
  EXPECT_EQ(searched->at("meetings")[0].at("match"), "launch moved");

  fs::remove_all(notes);
  EXPECT_EQ(call("saved_notes_list", {{"query", ""}})->at("meetings"), json::array());
}

TEST_F(MeetingCommandsTest, ExportWritesOnlyAPickedMarkdownPathOfTheCallingWindow) {
  base::testing::TempFolder folder{"tavro-export"};
  struct Case {
    const char* name;
    std::string file;
    const char* picked_in;  // the window whose dialog gave the path; none: no dialog did
    std::string error;      // empty: written
  };
  const Case cases[] = {
      {"a picked .md", "notes.md", "saved", ""},
      {"any case of the ending", "notes.Md", "saved", ""},
      {"upper case", "NOTES.MD", "saved", ""},
      {"a picked .txt", "notes.txt", "saved", "not a Markdown file"},
      {"no ending", "notes", "saved", "not a Markdown file"},
      {"not picked", "other.md", nullptr, "the file was not picked"},
      {"picked in another window", "notes2.md", "settings", "the file was not picked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder / c.file;
    if (c.picked_in != nullptr) app->picked_paths().remember(c.picked_in, path);
    const auto answer = call("saved_notes_export", {{"path", path.string()}, {"text", "# Weekly\n회의"}});
    if (c.error.empty()) {
      EXPECT_EQ(answer, Result<json>(json(nullptr)));
      EXPECT_EQ(read_text(path), "# Weekly\n회의");
    } else {
      EXPECT_EQ(error_of(answer), c.error);
      EXPECT_FALSE(fs::exists(path));
    }
  }
  // A picked file that is there is replaced.
  const fs::path old = folder.write("old.md", "before");
  app->picked_paths().remember("saved", old);
  EXPECT_TRUE(call("saved_notes_export", {{"path", old.string()}, {"text", "after"}}));
  EXPECT_EQ(read_text(old), "after");
  // A write that fails answers its error.
  const fs::path unwritable = folder / "gone" / "notes.md";
  app->picked_paths().remember("saved", unwritable);
  EXPECT_FALSE(call("saved_notes_export", {{"path", unwritable.string()}, {"text", "x"}}));
}

TEST_F(MeetingCommandsTest, CopyGoesToTheClipboardAndPrintToTheCallingWindow) {
  EXPECT_EQ(call("saved_notes_copy", {{"text", "# Weekly"}}), Result<json>(json(nullptr)));
  EXPECT_THAT(t.clipboard.written(), ElementsAre("# Weekly"));
  t.clipboard.refuse("the clipboard could not be used");
  EXPECT_EQ(error_of(call("saved_notes_copy", {{"text", "x"}})), "the clipboard could not be used");

  t.windows.clear_requests();
  EXPECT_EQ(call("saved_notes_print", json::object()), Result<json>(json(nullptr)));
  EXPECT_THAT(t.windows.requests(), ElementsAre("print saved"));
  t.windows.refuse_print("no printer");
  EXPECT_EQ(error_of(call("saved_notes_print", json::object())), "no printer");
  EXPECT_EQ(error_of(call("saved_notes_print", json::object(), "closed")), "the window is not open");
}

TEST_F(MeetingCommandsTest, OpenFolderMakesTheFolderWithItsParentsFirst) {
  core::testing::TestApp other;
  settings::Settings settings = settings::settings_default();
  settings.notes_dir = (other.home / "deep" / "er" / "notes").string();
  other.make_with(settings);
  EXPECT_EQ(meeting_reply(other, "saved_notes_open_folder", json::object()), Result<json>(json(nullptr)));
  EXPECT_TRUE(fs::is_directory(other.home / "deep" / "er" / "notes"));
  EXPECT_THAT(other.opener.opened(), ElementsAre((other.home / "deep" / "er" / "notes").string()));
}

TEST_F(MeetingCommandsTest, OlderThanCountsWithoutDeleting) {
  t.clock.set_wall(base::WallTime(std::chrono::milliseconds(100 * 86'400'000ull)));
  save("tavro-notes-1", {{"tavro_notes", 1}, {"started", 1}});
  save("tavro-notes-2", {{"tavro_notes", 1}, {"started", 90 * 86'400'000ull}});
  EXPECT_EQ(call("saved_notes_older_than", {{"days", 0}}), Result<json>(json(2)));
  EXPECT_EQ(call("saved_notes_older_than", {{"days", 30}}), Result<json>(json(1)));
  EXPECT_EQ(call("saved_notes_older_than", {{"days", 4294967295u}}), Result<json>(json(0)));
  EXPECT_TRUE(fs::exists(notes / "tavro-notes-1.json"));
}

TEST_F(MeetingCommandsTest, TheSavingStatusHasTheFolderAndTheMask) {
  const auto status = call("notes_saving_status", json::object());
  ASSERT_TRUE(status);
  EXPECT_EQ(status->at("dir"), notes.string());
  EXPECT_EQ(status->at("mask"), settings::settings_default().mask_personal);
  EXPECT_EQ(status->at("on"), false);
  EXPECT_EQ(error_of(call("notes_saving_set", {{"on", true}, {"transcript", true}, {"bilingual", nullptr}})),
            "no-meeting");
}

TEST_F(MeetingCommandsTest, AShareWritesTheFileAndEachShowReplacesTheLastRegistration) {
  EXPECT_EQ(call("saved_notes_share_available", json::object()), Result<json>(json(true)));
  const json anchor = {{"x", 1}, {"y", 2}, {"width", 30}, {"height", 20}};
  EXPECT_EQ(call("saved_notes_share",
                 {{"title", "Weekly"}, {"name", "  Q3: plan?.md "}, {"text", "# Q3"}, {"anchor", anchor}}),
            Result<json>(json(nullptr)));
  const fs::path first = core::share_folder(app->folders()) / "Q3- plan-.md";
  EXPECT_EQ(read_text(first), "# Q3");
  EXPECT_EQ(call("saved_notes_share", {{"title", "Other"}, {"name", ".."}, {"text", "# Other"}, {"anchor", anchor}}),
            Result<json>(json(nullptr)));
  const fs::path second = core::share_folder(app->folders()) / "Tavro.md";
  EXPECT_FALSE(fs::exists(first));
  const auto shown = t.share_sheet.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].payload, (platform::SharePayload{.title = "Weekly", .text = "# Q3", .path = first, .file = true}));
  EXPECT_EQ(t.share_sheet.registration(),
            (platform::FakeShareSheet::Registration{
                .window = 41, .payload = {.title = "Other", .text = "# Other", .path = second, .file = true}}));
}

TEST_F(MeetingCommandsTest, AShareThatCannotShowAnswersWhy) {
  const json anchor = json::array({0, 0, 10, 10});
  t.share_sheet.fail_show("the sheet went away");
  EXPECT_EQ(error_of(call("saved_notes_share",
                          {{"title", "Weekly"}, {"name", "Weekly"}, {"text", "# W"}, {"anchor", anchor}})),
            "the sheet went away");
  EXPECT_EQ(t.share_sheet.registration(), std::nullopt);
  t.share_sheet.fail_show(std::nullopt);
  EXPECT_EQ(error_of(call("saved_notes_share",
                          {{"title", "Weekly"}, {"name", "Weekly"}, {"text", "# W"}, {"anchor", anchor}}, "closed")),
            "the window is not open");
}

TEST(SavedNotesShare, WorkThatNeverReachesTheInterfaceThreadIsAnError) {
  core::testing::TestApp t;
  t.post_to_ui = [](std::function<void()>) {};  // dropped, as after the event loop ended
  core::App& app = t.make_with(settings::settings_default());
  (void)t.windows.create({.decl = {.label = "saved"}});
  const Result<void> shared = saved_notes_share(app, "saved", {.title = "W", .name = "W", .text = "# W"});
  ASSERT_FALSE(shared);
  EXPECT_EQ(shared.error().message, "the share sheet could not be shown");
  EXPECT_TRUE(t.share_sheet.shown().empty());
}

TEST(MeetingCommands, WithoutAShareSheetTheButtonStaysHidden) {
  core::testing::TestApp t;
  t.share_sheet.set_available(false);
  t.make_with(settings::settings_default());
  EXPECT_EQ(meeting_reply(t, "saved_notes_share_available", json::object()), Result<json>(json(false)));
}

}  // namespace
}  // namespace tavro::app::meeting
