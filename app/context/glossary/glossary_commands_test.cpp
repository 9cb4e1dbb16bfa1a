#include "context/glossary/glossary_commands.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "context/context_commands.h"
#include "context/glossary/glossary_folder.h"
#include "context/glossary/pack_choice.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"

namespace tavro::app::context {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

class GlossaryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    t.env["TAVRO_CONFIG"] = (t.home / "profile" / "config.json").string();
    ASSERT_TRUE(context_commands_add(handlers));
  }
  core::App& app() { return t.app ? *t.app : t.make_with(settings::settings_default()); }
  Result<json> call(const std::string& name) {
    std::vector<Result<json>> got;
    core::InvokeReply reply(name, [&](Result<json> answer) { got.push_back(std::move(answer)); });
    EXPECT_TRUE(core::dispatch_command(
        app(), core::InvokeCall{name, core::CallArguments{json::object()}, "settings", reply}, handlers));
    if (got.empty()) return fail(ErrorKind::Internal, "no reply");
    return got.back();
  }
  fs::path folder() { return t.home / "profile" / "glossaries"; }

  core::testing::TestApp t;
  core::CommandHandlers handlers;
};

TEST_F(GlossaryCommands, TheBuiltInPacksWithTheirCounts) {
  auto list = call("glossary_packs");
  ASSERT_TRUE(list) << list.error().message;
  ASSERT_TRUE(list->is_array());
  ASSERT_EQ(list->size(), 31u);
  std::size_t entries = 0;
  for (const json& pack : *list) entries += pack.value("entries", 0u);
  EXPECT_EQ(entries, 2711u);
  const json& business = list->at(0);
  EXPECT_EQ(business["file"], "business.txt");
  EXPECT_EQ(business["id"], "business");
  EXPECT_EQ(business["bundled"], true);
  EXPECT_EQ(business["entries"], 81);
  EXPECT_EQ(business["version"], "3");
  EXPECT_EQ(business["kind"], "terms");
  EXPECT_EQ(business["field"], false);
  EXPECT_EQ(business["session"], false);
  EXPECT_EQ(business["title"], "Business and meetings (agenda, follow-ups, roles, KPIs, OKRs, budget)");
  EXPECT_EQ(business["titles"].size(), 4u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : business.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"bundled", "entries", "field", "file", "id", "kind", "session", "title",
                                            "titles", "version"}));
  EXPECT_EQ(list->at(1)["field"], true);
  EXPECT_EQ(list->at(28)["kind"], "idioms");
  EXPECT_EQ(list->at(30)["kind"], "names");
  EXPECT_FALSE(fs::exists(folder())) << "listing makes no folder";
}

TEST_F(GlossaryCommands, BrokenFilesUntitledPacksAndTheSessionsPacks) {
  fs::create_directories(folder());
  base::testing::write_text(folder() / "broken.txt", "no header at all");
  base::testing::write_text(folder() / "plain.txt", "# id: plain\n# title: Plain\n# kind: terms\n# version: 0.1\n");
  heard_packs(app()).replace({"finance", "plain"});
  auto list = call("glossary_packs");
  ASSERT_TRUE(list) << list.error().message;
  ASSERT_EQ(list->size(), 33u);
  EXPECT_EQ(list->at(31),
            (json{{"bundled", false}, {"error", "glossary pack: the header has no `kind`"}, {"file", "broken.txt"}}));
  const json& plain = list->at(32);
  EXPECT_EQ(plain["titles"], json::object());
  EXPECT_EQ(plain["entries"], 0);
  EXPECT_EQ(plain["session"], true);
  EXPECT_EQ(plain["field"], false);
  EXPECT_EQ(list->at(4)["id"], "finance");
  EXPECT_EQ(list->at(4)["session"], true);
  EXPECT_EQ(list->at(3)["session"], false);
}

TEST_F(GlossaryCommands, OpenFolderMakesItAndOpensIt) {
  auto opened = call("glossary_open_folder");
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(*opened, nullptr);
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_EQ(t.opener.opened(), std::vector<std::string>{folder().string()});

  t.opener.refuse(true);
  auto refused = call("glossary_open_folder");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "the desktop could not open it");
}

TEST_F(GlossaryCommands, OpenFolderFailsWhereNoFolderCanBeMade) {
  base::testing::write_text(t.home / "profile", "a file where the folder should be");
  auto opened = call("glossary_open_folder");
  ASSERT_FALSE(opened);
  EXPECT_FALSE(opened.error().message.empty());
  EXPECT_TRUE(t.opener.opened().empty());
}

}  // namespace
}  // namespace tavro::app::context
