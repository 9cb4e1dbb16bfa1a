#include "assets/ui_packs.h"

#include <algorithm>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/asset_map.h"
#include "embedded/web_assets.h"

namespace tavro::app::assets {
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
      {"auto", {"fr-FR"}, "en"},
      {"auto", {"zh-TW"}, "zh"},
      {"auto", {"es-MX", "en-US"}, "es"},
      {"es", {"ja-JP"}, "es"},
      {"fr", {"ja-JP"}, "ja"},
      {"", {"KO"}, "ko"},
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

TEST(PackTextsAll, EveryKeyAStringOrNoTextsAtAll) {
  const auto pack = nlohmann::json::parse(R"({"notice": {"a": "Captions are on.", "b": "Ask me to stop.",
                                           "group": {"x": "y"}}})");
  const std::string_view both[] = {"notice.b", "notice.a"};
  EXPECT_EQ(pack_texts_all(pack, both), (std::vector<std::string>{"Ask me to stop.", "Captions are on."}));
  const std::string_view with_object[] = {"notice.a", "notice.group", "notice.b"};
  EXPECT_FALSE(pack_texts_all(pack, with_object));
  const std::string_view missing[] = {"notice.a", "notice.c"};
  EXPECT_FALSE(pack_texts_all(pack, missing));
  EXPECT_EQ(pack_texts_all(pack, {}), std::vector<std::string>{});
}

TEST(UiPacks, ReadsTheIndexAndBothPacksFromTheAssets) {
  const auto assets = map_of({
      {"i18n/index.json", R"([{"code": "en", "name": "English"}, {"code": "ko", "name": "한국어"}, 5])"},
      {"i18n/en.json", R"({"tray": {"quit": "Quit Tavro"}})"},
      {"i18n/ko.json", R"({"tray": {"quit": "Tavro 종료"}})"},
      {"i18n/ja.json", R"({"tray": {"quit": "not listed"}})"},
  });
  EXPECT_THAT(ui_language_codes(assets), ElementsAre("en", "ko"));
  PackPair packs = ui_packs(assets, "ko-KR", {});
  EXPECT_EQ(pack_text(packs.chosen, packs.english, "tray.quit"), "Tavro 종료");
  packs = ui_packs(assets, "ja", {});  // not in the index
  EXPECT_EQ(pack_text(packs.chosen, packs.english, "tray.quit"), "Quit Tavro");

  const auto broken = map_of({{"i18n/index.json", "[{"}, {"i18n/en.json", "not json"}});
  EXPECT_THAT(ui_language_codes(broken), IsEmpty());
  packs = ui_packs(broken, "ko", {});
  EXPECT_TRUE(packs.chosen.is_null());
  EXPECT_TRUE(packs.english.is_null());
}

// The program's own packs: the keys the core reads (the tray, the snap board's hints, the participants' notice)
// are texts in every pack the map holds, and the tray reads in Korean when `ui_language` is "ko". A pack not
// merged into web/i18n yet is left out, as the pack checker of web/test leaves it out.
class ProgramPacks : public ::testing::Test {
 protected:
  AssetLookup assets = asset_map_lookup(embedded::web_assets());
};

TEST_F(ProgramPacks, TheCoresKeysAreTextsInEveryPack) {
  const std::vector<std::string> codes = ui_language_codes(assets);
  EXPECT_THAT(codes, ElementsAre("en", "ko", "ja", "zh", "es"));
  const nlohmann::json english = ui_pack_load(assets, "en");
  ASSERT_TRUE(english.is_object());
  const std::vector<std::string> keys = {"tray.start",
                                         "tray.stop",
                                         "tray.pause",
                                         "tray.resume",
                                         "tray.mode",
                                         "tray.saved",
                                         "tray.my_speech",
                                         "tray.settings",
                                         "tray.help",
                                         "tray.quit",
                                         "tray.update",
                                         "tray.update_tip",
                                         "tray.auto.waiting",
                                         "tray.auto.listening",
                                         "tray.auto.held",
                                         "tray.auto.no_input",
                                         "tray.auto.mic_denied",
                                         "captions.snap.top",
                                         "captions.snap.bottom",
                                         "modes.online.name",
                                         "modes.in_person.name",
                                         "modes.watching.name",
                                         "modes.talk.name",
                                         "participants.local",
                                         "participants.cloud",
                                         "participants.own_voice"};
  for (const auto& code : codes) {
    if (!assets("i18n/" + code + ".json")) continue;
    const nlohmann::json pack = ui_pack_load(assets, code);
    ASSERT_TRUE(pack.is_object()) << code;
    for (const auto& key : keys) {
      // Read with an empty English pack behind it, so a key missing from this pack shows as the key.
      EXPECT_NE(pack_text(pack, nlohmann::json(), key), key) << code << ": " << key;
    }
  }
  EXPECT_EQ(pack_text(english, english, "tray.quit"), "Quit Tavro");
  EXPECT_EQ(pack_text(english, english, "tray.mode"), "Mode: {mode}…");
}

TEST_F(ProgramPacks, TheTrayReadsInKoreanWhenTheSettingSaysKo) {
  ASSERT_TRUE(assets("i18n/ko.json"));
  const std::vector<std::string> english_system = {"en_US"}, korean_system = {"ko_KR"}, portuguese_system = {"pt_BR"};
  const PackPair packs = ui_packs(assets, "ko", english_system);
  ASSERT_TRUE(packs.chosen.is_object());
  ASSERT_TRUE(packs.english.is_object());
  for (const std::string key : {"tray.start", "tray.quit", "tray.settings"}) {
    const std::string korean = pack_text(packs.chosen, packs.english, key);
    EXPECT_NE(korean, pack_text(packs.english, packs.english, key)) << key;
    // Hangul syllables (U+AC00..U+D7A3) are written in UTF-8 as EA B0 80 .. ED 9E A3.
    EXPECT_TRUE(std::ranges::any_of(korean,
                                    [](char c) {
                                      const auto byte = static_cast<unsigned char>(c);
                                      return byte >= 0xEA && byte <= 0xED;
                                    }))
        << key << ": " << korean;
  }
  // Auto follows the system's languages; English stands in for a language without a pack.
  EXPECT_EQ(pack_text(ui_packs(assets, "auto", korean_system).chosen, nlohmann::json(), "tray.quit"),
            pack_text(packs.chosen, nlohmann::json(), "tray.quit"));
  const PackPair other = ui_packs(assets, "pt", portuguese_system);
  EXPECT_EQ(pack_text(other.chosen, other.english, "tray.quit"), "Quit Tavro");
}

}  // namespace
}  // namespace tavro::app::assets
