#include "sharing/phones/listeners.h"

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

using nlohmann::json;

TEST(ListenerLanguages, TheTargetThenThePacksFromTheSpokenLanguageThenTheOriginal) {
  struct Case {
    engine::LanguagePair pair;
    std::vector<LanguageChoice> want;
  };
  const Case cases[] = {
      {{"en", "ko"}, {{"ko"}, {"ja"}, {"zh"}, {"es"}, {"en", true}}},
      {{"ko", "en"}, {{"en"}, {"ja"}, {"zh"}, {"es"}, {"ko", true}}},
      {{"ja", "en"}, {{"en"}, {"ko"}, {"ja", true}}},
      {{"fr", "en"}, {{"en"}, {"fr", true}}},  // a spoken language without packs
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listener_languages(c.pair), c.want) << c.pair.source << "-" << c.pair.target;
  }
}

TEST(ListenerPack, OnlyTwoLetterCodesThatFormATablePair) {
  EXPECT_EQ(listener_pack({"en", "ko"}, "ja").value().id, "en-ja");
  EXPECT_FALSE(listener_pack({"en", "ko"}, "fr"));
  EXPECT_FALSE(listener_pack({"en", "ko"}, "en"));  // the spoken language itself
  EXPECT_FALSE(listener_pack({"en", "ko"}, "JA"));  // compared byte for byte
  EXPECT_FALSE(listener_pack({"en-US", "ko"}, "ja"));
  EXPECT_FALSE(listener_pack({"en", "ko"}, "ja-JP"));
}

TEST(ListenerCaptionJson, EachChoiceSeesItsOwnTextOrTheSourceWaiting) {
  const TalkLine line{.id = 7,
                      .source = "Good morning.",
                      .source_lang = "en",
                      .target = "좋은 아침입니다.",
                      .target_lang = "ko",
                      .also = {{"es", "Buenos días."}}};
  struct Case {
    const char* what;
    LanguageChoice choice;
    json want;
  };
  const Case cases[] = {
      {"the original", {"en", true}, {{"id", 7}, {"lang", "en"}, {"text", "Good morning."}}},
      {"the main language", {"ko"}, {{"id", 7}, {"lang", "ko"}, {"text", "좋은 아침입니다."}}},
      {"a further translation", {"es"}, {{"id", 7}, {"lang", "es"}, {"text", "Buenos días."}}},
      {"none yet", {"ja"}, {{"id", 7}, {"lang", "en"}, {"text", "Good morning."}, {"wait", true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(listener_caption_json(line, c.choice, "ko"), c.want) << c.what;

  // A line kept in its own language (not translated) has nothing to wait for; its own target counts as the main.
  const TalkLine same{.id = 8, .source = "Hi.", .source_lang = "en", .target = "Hi.", .target_lang = "en"};
  EXPECT_EQ(listener_caption_json(same, {"ja"}, "ko"),
            (json{{"id", 8}, {"lang", "en"}, {"text", "Hi."}, {"wait", false}}));
  EXPECT_EQ(listener_caption_json(same, {"en"}, "ko"), (json{{"id", 8}, {"lang", "en"}, {"text", "Hi."}}));
}

}  // namespace
}  // namespace tavro::app::sharing
