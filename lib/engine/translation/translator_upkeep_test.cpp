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

  set_translator_pack(translator, *translate::pack_by_code("ko-en"), names);
  EXPECT_THAT(glossary_names(translator), ElementsAre("김민수", "Alice"));
  EXPECT_TRUE(translator.glossary.korean_source);

  set_translator_pack(translator, *translate::pack_by_code("ko-ja"), names);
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
  set_translator_pack(translator, *translate::pack_by_code("ko-en"), {});
  EXPECT_EQ(translator.history.size(), 0u);
  EXPECT_THAT(translator.recent_target, IsEmpty());
  EXPECT_THAT(translator.messages, IsEmpty());
  EXPECT_THAT(glossary_names(translator), IsEmpty());
}

}  // namespace
}  // namespace tavro::engine
