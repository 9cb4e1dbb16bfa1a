#include "engine/translation/translator_upkeep.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

translate::GlossaryPack names_said_in(std::string speech, std::string name) {
  return translate::GlossaryPack{.id = speech + "-names", .speech = std::move(speech), .entries = {{.source = name}}};
}

std::vector<std::string> glossary_names(const translate::Translator& translator) {
  std::vector<std::string> names;
  for (const translate::GlossaryEntry& entry : translator.glossary.slots[2].entries) names.push_back(entry.source);
  return names;
}

class TranslatorUpkeep : public translate::testing::TranslatorTest {
 protected:
  const std::vector<translate::GlossaryPack> names = {names_said_in("ko", "김민수"), names_said_in("en", "Alice"),
                                                      names_said_in("ja", "田中")};
};

TEST_F(TranslatorUpkeep, KoreanNamesServeOnlyWhileThePairTranslatesIntoEnglish) {
  translate::Translator translator = make("en-ko");
  set_session_names(translator, names);
  EXPECT_THAT(glossary_names(translator), ElementsAre("Alice"));

  translator_switch_pack(translator, *translate::pack_by_code("ko-en"), names);
  EXPECT_THAT(glossary_names(translator), ElementsAre("김민수", "Alice"));
  EXPECT_TRUE(translator.glossary.korean_source);

  translator_switch_pack(translator, *translate::pack_by_code("ko-ja"), names);
  EXPECT_THAT(glossary_names(translator), ElementsAre("Alice"));
  EXPECT_EQ(translator.pack.id, "ko-ja");
}

TEST_F(TranslatorUpkeep, NamesSaidInTheSourceServeOnlyAPairIntoEnglish) {
  struct Case {
    const char* pair;
    std::vector<std::string> ids;
  };
  const std::vector<translate::GlossaryPack> all = {names_said_in("ko", "김민수"), names_said_in("en", "Alice"),
                                                    names_said_in("ja", "田中"), names_said_in("EN", "Bob")};
  const Case cases[] = {
      {"ko-en", {"ko-names", "en-names"}},
      {"en-ko", {"en-names"}},
      {"ja-ko", {"en-names"}},
      {"ja-en", {"en-names", "ja-names"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ids;
    for (const translate::GlossaryPack& pack : usable_names(*translate::pack_by_code(c.pair), all))
      ids.push_back(pack.id);
    EXPECT_EQ(ids, c.ids) << c.pair << ": the language is compared exactly";
  }
}

TEST_F(TranslatorUpkeep, ASwitchForgetsTheLinesOfTheOldPair) {
  translate::Translator translator = make("en-ko");
  translate::prepare_line(translator, "We met yesterday.");
  translator.recent_target = {"어제 만났어요."};
  ASSERT_EQ(translator.history.size(), 1u);
  translator_switch_pack(translator, *translate::pack_by_code("ko-en"), {});
  EXPECT_EQ(translator.history.size(), 0u);
  EXPECT_THAT(translator.recent_target, IsEmpty());
  EXPECT_THAT(translator.messages, IsEmpty());
  EXPECT_THAT(glossary_names(translator), IsEmpty());
}

TEST_F(TranslatorUpkeep, ASwitchBackFindsTheNamesTheSwitchOutLeftUnused) {
  translate::Translator translator = make("en-ko");
  translator_switch_pack(translator, *translate::pack_by_code("ko-en"), names);
  EXPECT_THAT(glossary_names(translator), ElementsAre("김민수", "Alice"));
  translator_switch_pack(translator, *translate::pack_by_code("en-ko"), names);
  EXPECT_THAT(glossary_names(translator), ElementsAre("Alice"));
  EXPECT_FALSE(translator.glossary.korean_source);
  set_session_names(translator, {});
  EXPECT_THAT(glossary_names(translator), IsEmpty());
}

TEST_F(TranslatorUpkeep, LentLinesComeBackWithWhatTheBorrowerAdded) {
  translate::Translator session = make("en-ko");
  translate::prepare_line(session, "We met yesterday.");
  translate::store_translation(session, {.text = "어제 만났어요."});
  translate::prepare_line(session, "Then we left.");
  const RecentLines before = recent_lines_snapshot(session);

  translate::Translator pass = make("ko-en");
  recent_lines_install(pass, recent_lines_snapshot(session));
  recent_lines_install(session, recent_lines_snapshot(pass));
  EXPECT_EQ(recent_lines_snapshot(session), before) << "nothing added, nothing changed";
  EXPECT_THAT(session.messages, IsEmpty()) << "the line in progress belonged to the lines replaced";

  recent_lines_install(pass, recent_lines_snapshot(session));
  translate::prepare_line(pass, "좋아요.");
  recent_lines_install(session, recent_lines_snapshot(pass));
  EXPECT_THAT(session.history.sources, ElementsAre("Then we left.", "좋아요."));
  EXPECT_THAT(session.history.languages, ElementsAre("en", "ko"));
  EXPECT_EQ(translate::history_context(session), "Then we left. 좋아요.");
}

}  // namespace
}  // namespace tavro::engine
