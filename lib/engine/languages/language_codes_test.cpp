/*
 * Exercises the tag comparisons, pack lookups and script detection with plain, tagged, uppercase,
 * empty and malformed input. Most tests walk a table of cases and print the failing input. Pack
 * lookups are compared by id, with an empty optional standing for no pack, so the expected ids
 * depend on the built-in pack table. Several cases fix which answer wins when more than one could
 * apply.
 */
#include "engine/languages/language_codes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// A is English and B is Korean in the tests that share this pair.
const LanguagePair kEnKo{.source = "en", .target = "ko"};

TEST(PairSide, TagsAreComparedByTheirBaseCodes) {
  struct Case {
    std::string_view tag;
    LanguagePair pair;
    std::uint8_t side;
  };
  // "-en" has nothing before its separator, so its base is empty and matches neither side. An
  // empty tag does match a source of "-x", since both reduce to the empty base.
  const Case cases[] = {
      {"en-US", kEnKo, kSideA},
      {"EN", kEnKo, kSideA},
      {"en_GB", kEnKo, kSideA},
      {"ko-KR", kEnKo, kSideB},
      {"ja", kEnKo, kSideNeither},
      {"ko", {.source = "ko-KR", .target = "ko"}, kSideA},  // one language on both sides: A wins
      {"zh", {.source = "zh-Hans-CN", .target = "en"}, kSideA},
      {"", kEnKo, kSideNeither},
      {"-en", kEnKo, kSideNeither},  // the empty base
      {"", {.source = "-x", .target = "en"}, kSideA},
      {"Ñe", {.source = "ñe", .target = "en"}, kSideNeither},  // only ASCII is lowered
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pair_side(c.tag, c.pair), c.side) << c.tag << " in " << c.pair.source << "/" << c.pair.target;
  }
}

TEST(ExtraLanguage, OnlyATagOnNeitherSideFindsAnEntryWrittenAsItsBase) {
  const std::vector<std::string> extras = {"fr", "ja"};
  const auto found = extra_language("ja-JP", kEnKo, extras);
  // A fatal check, because the lines below dereference the optional.
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, "ja");
  // Comparing addresses proves that the result views the caller's entry and not the temporary base
  // string built during the lookup.
  EXPECT_EQ(found->data(), extras[1].data()) << "the entry itself";
  EXPECT_FALSE(extra_language("ja", kEnKo, std::vector<std::string>{"JA"})) << "entries are not lowered";
  // Korean is side B of the pair, so the lookup ends before it reads the extras, even though an
  // entry matches.
  EXPECT_FALSE(extra_language("ko", kEnKo, std::vector<std::string>{"ko"})) << "a side of the pair is no extra";
  EXPECT_FALSE(extra_language("de", kEnKo, extras));
}

TEST(LanguagePackLookup, TheFirstPackByBaseCodes) {
  struct Case {
    std::string_view source;
    std::string_view target;
    std::optional<std::string_view> id;
  };
  // The tags are reduced on both sides: "zh_Hant" is cut at the underscore to "zh", and "KO" is
  // lowered to "ko". An empty source has an empty base and finds nothing.
  const Case cases[] = {
      {"en-GB", "ko-KR", "en-ko"}, {"KO", "en", "ko-en"},      {"zh_Hant", "ko", "zh-ko"}, {"es", "en-US", "es-en"},
      {"ko", "ko", std::nullopt},  {"fr", "en", std::nullopt}, {"", "en", std::nullopt},   {"zh", "es", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto pack = language_pack(c.source, c.target);
    // The pack is mapped to an optional id so that a found pack and a missing one go through the
    // same comparison.
    EXPECT_EQ(pack ? std::optional(pack->id) : std::nullopt, c.id) << c.source << " into " << c.target;
  }
}

TEST(LanguagePackFor, ThePackFromTheHeardLanguageIntoA) {
  struct Case {
    std::string_view tag;
    LanguagePair pair;
    std::optional<std::string_view> id;
  };
  // The first two cases pair a tag that is B and one outside the pair, and both translate into A.
  // Each empty result stops for a different reason: the first three at the guards, the "es" case
  // in the pack search itself.
  const Case cases[] = {
      {"ko", kEnKo, "ko-en"},
      {"ja", kEnKo, "ja-en"},
      {"en", kEnKo, std::nullopt},                                // the tag is A
      {"ko", {.source = "fr", .target = "ko"}, std::nullopt},     // French is no pack language
      {"ja", {.source = "ko", .target = "ko-KR"}, std::nullopt},  // A and B are one language
      {"es", {.source = "ja", .target = "ko"}, std::nullopt},     // no es-ja pack
      {"zh-CN", {.source = "ko-KR", .target = "en"}, "zh-ko"},
  };
  for (const Case& c : cases) {
    const auto pack = language_pack_for(c.tag, c.pair);
    EXPECT_EQ(pack ? std::optional(pack->id) : std::nullopt, c.id) << c.tag;
  }
}

TEST(Scripts, LanguagesAndTheLettersThatShowThem) {
  EXPECT_EQ(language_script("ko-KR"), LanguageScript::Hangul);
  EXPECT_EQ(language_script("EN"), LanguageScript::Latin);
  EXPECT_EQ(language_script("es-MX"), LanguageScript::Latin);
  EXPECT_EQ(language_script("fr"), LanguageScript::None);
  // An empty tag has an empty base, which belongs to no script.
  EXPECT_EQ(language_script(""), LanguageScript::None);

  struct Case {
    LanguageScript script;
    std::string_view text;
    bool has;
  };
  // "ㅋ" is a lone compatibility letter, and "ㆎ" is U+318E, the last code point of that range, so
  // it guards the inclusive upper bound. The two bytes "\xEA\xB0" begin a three-byte syllable but
  // do not finish it, so they count as no letter.
  const Case cases[] = {
      {LanguageScript::Latin, "hello", true},   {LanguageScript::Latin, "é", false},
      {LanguageScript::Latin, "", false},       {LanguageScript::Latin, "안녕 42", false},
      {LanguageScript::Latin, "안녕 ok", true}, {LanguageScript::Hangul, "ㅋ", true},
      {LanguageScript::Hangul, "안녕", true},   {LanguageScript::Hangul, "hello", false},
      {LanguageScript::Hangul, "", false},      {LanguageScript::Hangul, "\xEA\xB0", false},  // a cut syllable
      {LanguageScript::Hangul, "ㆎ", true},     {LanguageScript::None, "hello 안녕", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_has_script(c.script, c.text), c.has) << c.text;
  }
}

}  // namespace
}  // namespace tavro::engine
