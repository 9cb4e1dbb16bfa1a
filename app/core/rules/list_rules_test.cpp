#include "core/rules/list_rules.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::core {
namespace {

TEST(PreviewWindowList, KnownLabelsOnlyWhilePreviewing) {
  const std::optional<std::string> value = " settings, room ,Start,speak,,start ";
  EXPECT_EQ(preview_window_list(true, value), (std::vector<std::string>{"settings", "speak", "start"}));
  EXPECT_TRUE(preview_window_list(false, value).empty());
  EXPECT_TRUE(preview_window_list(true, std::nullopt).empty());
  // Repeats stay; a value that is not UTF-8 gives none at all.
  EXPECT_EQ(preview_window_list(true, std::string("settings,\tsetup ,settings")),
            (std::vector<std::string>{"settings", "setup", "settings"}));
  EXPECT_TRUE(preview_window_list(true, std::string("settings,\xff")).empty());
}

TEST(PreviewPacks, TheThreePacksByExactIdInTheirOrder) {
  std::vector<translate::GlossaryPack> packs;
  for (const char* id : {"medical", "ko-slang", "Business", "idioms", "business", "idioms-2", "ko-slang"}) {
    packs.push_back({.id = id, .title = std::string("title of ") + id});
  }
  std::vector<std::string> ids;
  for (const translate::GlossaryPack& pack : preview_packs(packs)) ids.push_back(pack.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"ko-slang", "idioms", "business", "ko-slang"}));
  EXPECT_EQ(preview_packs(packs)[0].title, "title of ko-slang");  // copied whole
  EXPECT_TRUE(preview_packs({}).empty());
}

TEST(RoomAndCaptionsListeners, AnyTargetAndTheTwoLabelsOnly) {
  using On = PageListener::On;
  const std::vector<PageListener> listeners = {
      {1, On::Any, ""},           {2, On::Label, "room"},     {3, On::Label, "settings"}, {4, On::Application, ""},
      {5, On::Label, "captions"}, {6, On::Label, "Captions"}, {7, On::Any, "ignored"},
  };
  EXPECT_EQ(room_and_captions_listeners(listeners), (std::vector<std::uint32_t>{1, 2, 5, 7}));
  EXPECT_TRUE(room_and_captions_listeners({}).empty());
}

TEST(GlossaryFileNext, TxtInAnyCaseOnly) {
  const base::testing::TempFolder folder;
  for (const char* name : {"a.TXT", "b.txt.bak", "c.Txt", "d.md", "txt"})
    base::testing::write_text(folder.path() / name, "x");
  std::filesystem::directory_iterator listing(folder.path());
  std::set<std::string> found;
  while (auto path = glossary_file_next(listing)) found.insert(path->filename().string());
  EXPECT_EQ(found, (std::set<std::string>{"a.TXT", "c.Txt"}));
  EXPECT_FALSE(glossary_file_next(listing));
}

TEST(BuiltinPacksKept, TheUsersPackReplacesOneAndABrokenHeaderIsLeftOut) {
  const BuiltinPack packs[] = {
      {"business", "# id: business\n# title: Business\n# kind: terms\n# version: 1\nKPI | 핵심 지표\n"},
      {"medical", "# id: medical\n# title: Medical\n# kind: terms\n# version: 2\nMRI\n"},
      {"broken", "# id: broken\n# title: Broken\n# version: 1\nterm\n"},
      {"odd entry", "# id: odd\n# title: Odd\n# kind: names\n# version: 1\nKim | | | [nonsense] x\n"},
  };
  const auto kept = builtin_packs_kept(packs, {"medical"});
  std::vector<std::string_view> names;
  for (const BuiltinPack& pack : kept) names.push_back(pack.name);
  // A pack is judged by its header: an entry that would not read does not drop it here.
  EXPECT_EQ(names, (std::vector<std::string_view>{"business", "odd entry"}));
  EXPECT_EQ(glossary_pack_header_id("\xEF\xBB\xBF# id: x\n# title: T\n# kind: idioms\n# version: 1\n"), "x");
  EXPECT_FALSE(glossary_pack_header_id(""));
}

TEST(GlossaryTermsAdd, TermsAndTheirFormsLowerCased) {
  translate::GlossaryEntry kpi = translate::term_new("KPI", "핵심 지표");
  kpi.variants = {"K.P.I.", "Kpis"};
  kpi.heard_as = {"cape eye"};
  const translate::GlossaryEntry straße = translate::term_new("STRASSE", "");
  std::set<std::string> terms{"kept"};
  glossary_terms_add(std::vector{kpi, straße}, terms);
  EXPECT_EQ(terms, (std::set<std::string>{"kept", "kpi", "k.p.i.", "kpis", "strasse"}));
}

TEST(UninstallFolderNext, SkipsFoldersAlreadyListed) {
  const std::vector<std::string> candidates{"tavro", "Tavro", "cache"};
  std::span<const std::string> names = candidates;
  const std::vector<std::filesystem::path> listed{"/home/me/.local/share/tavro"};
  std::vector<std::filesystem::path> found;
  while (auto next = uninstall_folder_next("/home/me/.local/share", names, listed)) found.push_back(*next);
  EXPECT_EQ(found, (std::vector<std::filesystem::path>{"/home/me/.local/share/Tavro", "/home/me/.local/share/cache"}));
}

TEST(PreviewSlideLines, TheTranslationComesOnTheSecondPass) {
  const std::vector<std::pair<std::string, std::string>> texts{{"Quarterly results", "분기 실적"}};
  EXPECT_EQ(preview_slide_lines(texts, false),
            (std::vector<engine::Event::SlideLine>{{.text = "Quarterly results", .translation = std::nullopt}}));
  EXPECT_EQ(
      preview_slide_lines(texts, true),
      (std::vector<engine::Event::SlideLine>{{.text = "Quarterly results", .translation = "분기 실적", .done = true}}));
}

}  // namespace
}  // namespace tavro::app::core
