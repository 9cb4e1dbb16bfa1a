#include "ui/assets/ui_packs.h"

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

AssetLookup map_of(std::map<std::string, std::string> files) {
  return [files = std::move(files)](std::string_view path) -> std::optional<std::string> {
    const auto found = files.find(std::string(path));
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
}

base::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto found = vars.find(std::string(name));
    if (found == vars.end()) return std::nullopt;
    return found->second;
  };
}

const std::vector<std::string> kCodes = {"en", "ko", "ja", "zh", "es"};

TEST(UiPackCode, PicksTheSettingThenTheSystemLanguagesThenEnglish) {
  struct Case {
    std::string ui_language;
    std::vector<std::string> system;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"auto", {"ko-KR", "en-US"}, "ko"},
      {"", {"ko-KR", "en-US"}, "ko"},
      {"zh-Hans-CN", {}, "zh"},
      {"pt-BR", {"pt-BR"}, "en"},
      {"ES_mx", {}, "es"},
      {"ja", {"ko"}, "ja"},
      {"pt", {"ko_KR"}, "ko"},  // an unknown setting falls through to the system's languages
      {"auto", {}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui_pack_code(kCodes, c.ui_language, c.system), c.code) << c.ui_language;
  }
  EXPECT_EQ(ui_pack_code({}, "ko", {}), "en");  // no index: nothing is listed
}

TEST(SystemUiLanguages, ReadsTheLocaleVariablesInGettextOrder) {
  EXPECT_THAT(system_ui_languages(env_of({{"LANGUAGE", "ko_KR:ja::en"}, {"LANG", "es_ES.UTF-8"}})),
              ElementsAre("ko_KR", "ja", "en", "es_ES"));
  // LC_ALL wins over LC_MESSAGES and LANG; encoding and modifier are dropped.
  EXPECT_THAT(system_ui_languages(env_of({{"LC_ALL", "ko_KR.UTF-8"}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "es"}})),
              ElementsAre("ko_KR"));
  EXPECT_THAT(system_ui_languages(env_of({{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE@euro"}})), ElementsAre("de_DE"));
  // "C" and "POSIX" name no language, and a set one hides the variables after it.
  EXPECT_THAT(system_ui_languages(env_of({{"LC_ALL", "C.UTF-8"}, {"LANG", "ko_KR"}})), IsEmpty());
  EXPECT_THAT(system_ui_languages(env_of({{"LANG", "POSIX"}})), IsEmpty());
  EXPECT_THAT(system_ui_languages(env_of({})), IsEmpty());
}

TEST(AcceptLanguages, TheSystemsOrderAsBrowserTags) {
  const std::vector<std::string> languages = {"ko_KR", "ja", "ko_KR", "en_US", "x,y;q=1", ""};
  EXPECT_EQ(accept_languages(languages), "ko-KR,ja,en-US");
  EXPECT_EQ(accept_languages(system_ui_languages(env_of({{"LANGUAGE", "es_MX:en"}, {"LANG", "ko_KR.UTF-8"}}))),
            "es-MX,en,ko-KR");
  EXPECT_EQ(accept_languages({}), "");
}

TEST(PackText, FallsBackToEnglishThenToTheKey) {
  const auto english = nlohmann::json::parse(R"({"tray": {"quit": "Quit Tavro", "start": "Start listening",
                                              "mode": {"x": 1}, "help": "Help"}})");
  const auto korean = nlohmann::json::parse(R"({"tray": {"quit": "Tavro 종료", "start": {"nested": "no"},
                                             "help": 3}})");
  EXPECT_EQ(pack_text(korean, english, "tray.quit"), "Tavro 종료");
  EXPECT_EQ(pack_text(korean, english, "tray.start"), "Start listening");  // an object is no text
  EXPECT_EQ(pack_text(korean, english, "tray.help"), "Help");              // nor is a number
  EXPECT_EQ(pack_text(korean, english, "tray.mode"), "tray.mode");
  EXPECT_EQ(pack_text(korean, english, "tray.quit.more"), "tray.quit.more");
  EXPECT_EQ(pack_text(nullptr, nullptr, "tray.quit"), "tray.quit");
}

TEST(UiPacks, ReadsTheIndexAndBothPacksFromTheAssets) {
  const auto assets = map_of({
      {"i18n/index.json", R"([{"code": "en", "name": "English"}, {"code": "ko", "name": "한국어"}, 5])"},
      {"i18n/en.json", R"({"tray": {"quit": "Quit Tavro"}})"},
      {"i18n/ko.json", R"({"tray": {"quit": "Tavro 종료"}})"},
      {"i18n/ja.json", R"({"tray": {"quit": "not listed"}})"},
  });
  EXPECT_THAT(ui_pack_codes(assets), ElementsAre("en", "ko"));
  PackPair packs = ui_packs(assets, "ko-KR", {});
  EXPECT_EQ(pack_text(packs.chosen, packs.english, "tray.quit"), "Tavro 종료");
  packs = ui_packs(assets, "ja", {});  // not in the index
  EXPECT_EQ(pack_text(packs.chosen, packs.english, "tray.quit"), "Quit Tavro");

  const auto broken = map_of({{"i18n/index.json", "[{"}, {"i18n/en.json", "not json"}});
  EXPECT_THAT(ui_pack_codes(broken), IsEmpty());
  packs = ui_packs(broken, "ko", {});
  EXPECT_TRUE(packs.chosen.is_null());
  EXPECT_TRUE(packs.english.is_null());
}

}  // namespace
}  // namespace tavro::app
