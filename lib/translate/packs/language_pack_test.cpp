/*
 * Checks the table of language packs against a second, hand-written copy of its facts: kTable
 * repeats order, flags and list sizes, and a map in LanguageFunctions repeats the functions chosen
 * per language. Further tests look packs up by code, turn them round with reverse_pack and read
 * entries at fixed positions of the lists. They share only constant data and can run in any order,
 * but a pack that is added, moved or given a longer list needs a change here too.
 */
#include "translate/packs/language_pack.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/lang/en_source.h"
#include "numguard/lang/en_target.h"
#include "numguard/lang/es_source.h"
#include "numguard/lang/es_target.h"
#include "numguard/lang/han_source.h"
#include "numguard/lang/han_target.h"
#include "numguard/lang/ko_source.h"
#include "numguard/lang/ko_target.h"
#include "translate/text/korean_words.h"
#include "translate/text/script.h"

namespace tavro::translate {
namespace {

// Expected values of one pack. kTable fills it by position, and the three counts at the end share
// one type, so a swap there compiles and shows up only as a failed size.
struct Row {
  std::string id;
  bool experimental;
  bool by_characters;
  // Like by_characters, this goes with the target language: 3 into Japanese, 2 into Chinese, 1
  // into the rest.
  std::uint64_t hold_back;
  // Topics and closings go with the source, so the four en rows all have 16 and 13. Examples go
  // with the pair: 19 for en-ko, 17 for the other en rows.
  std::size_t topics, closings, examples;
};

// The table as the packs are listed, in order.
const std::vector<Row> kTable = {
    {"en-ko", false, false, 1, 16, 13, 19}, {"ko-en", false, false, 1, 9, 11, 21},
    {"ko-ja", false, true, 3, 9, 11, 21},   {"ko-zh", false, true, 2, 9, 11, 21},
    {"ko-es", false, false, 1, 9, 11, 21},  {"en-ja", true, true, 3, 16, 13, 17},
    {"en-zh", true, true, 2, 16, 13, 17},   {"en-es", false, false, 1, 16, 13, 17},
    {"ja-en", true, false, 1, 10, 10, 21},  {"zh-en", true, false, 1, 13, 13, 21},
    {"es-en", false, false, 1, 10, 12, 21}, {"ja-ko", true, false, 1, 10, 10, 21},
    {"zh-ko", true, false, 1, 13, 13, 21},  {"es-ko", true, false, 1, 10, 12, 21},
};

TEST(LanguagePacks, TableOrderAndPairFields) {
  const std::span<const LanguagePack> packs = language_packs();
  // Stops the test on a size mismatch, since the loop uses one index for both tables and would run
  // past the end of kTable if there were more packs than rows.
  ASSERT_EQ(packs.size(), kTable.size());
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const LanguagePack& p = packs[i];
    const Row& row = kTable[i];
    EXPECT_EQ(p.id, row.id);
    EXPECT_EQ(std::string(p.source) + "-" + std::string(p.target), row.id);
    EXPECT_EQ(p.experimental, row.experimental) << row.id;
    EXPECT_EQ(p.clip_by_characters, row.by_characters) << row.id;
    EXPECT_EQ(p.clip_hold_back, row.hold_back) << row.id;
    EXPECT_EQ(p.topic_shift_phrases.size(), row.topics) << row.id;
    EXPECT_EQ(p.closing_phrases.size(), row.closings) << row.id;
    EXPECT_EQ(p.check_examples.size(), row.examples) << row.id;
    const bool en_ko = p.id == "en-ko";
    EXPECT_EQ(p.idiom_remarks.size(), en_ko ? 24u : 0u) << row.id;
    EXPECT_EQ(p.misreading_examples.size(), en_ko ? 3u : 0u) << row.id;
    EXPECT_EQ(p.negation_pair_check != nullptr, en_ko || p.id == "ko-en") << row.id;
  }
  // Positions 0 and 1 are en-ko and ko-en by the order checked above. The loop proves only that a
  // check is set; these two lines prove that each direction has its own.
  EXPECT_EQ(packs[0].negation_pair_check, &negation_pair_en_ko);
  EXPECT_EQ(packs[1].negation_pair_check, &negation_pair_ko_en);
}

// Every function is chosen by one of the two languages, the same in every pack.
TEST(LanguagePacks, LanguageFunctions) {
  // One language's share of a pack. Some members count on one side only: content and script are
  // compared for the target, min_units and is_break for the source.
  struct Side {
    const void* source_reader;
    const void* target_reader;
    NegationCounter negation;
    OwnerNamed named;
    OwnerIsSpeaker speaker;
    ContentWords content;
    ScriptTest script;
    std::uint64_t min_units;
    ClauseBreak is_break;
  };
  const std::map<std::string, Side> sides = {
      {"en",
       {&numguard::kEnglishSourceReader, &numguard::kEnglishTargetReader, negation_count_en, owner_named_en,
        owner_is_speaker_en, content_words_en, written_in_latin, 3, no_clause_break}},
      {"ko",
       {&numguard::kKoreanSourceReader, &numguard::kKoreanTargetReader, negation_count_ko, owner_named_ko,
        owner_is_speaker_ko, content_words_ko, written_in_korean, 2, korean_clause_break}},
      {"ja",
       {&numguard::kJapaneseSourceReader, &numguard::kJapaneseTargetReader, negation_count_ja, owner_named_plain,
        no_clause_break, content_words_ja, written_in_japanese, 6, japanese_clause_break}},
      {"zh",
       {&numguard::kChineseSourceReader, &numguard::kChineseTargetReader, negation_count_zh, owner_named_plain,
        no_clause_break, content_words_zh, written_in_chinese, 5, no_clause_break}},
      {"es",
       {&numguard::kSpanishSourceReader, &numguard::kSpanishTargetReader, negation_count_es, owner_named_plain,
        no_clause_break, content_words_es, written_in_latin, 3, no_clause_break}},
  };
  for (const LanguagePack& p : language_packs()) {
    // A language without an entry makes at throw, so a pack with a new code fails here until its
    // Side is written.
    const Side& s = sides.at(std::string(p.source));
    const Side& t = sides.at(std::string(p.target));
    EXPECT_EQ(static_cast<const void*>(p.source_numbers), s.source_reader) << p.id;
    EXPECT_EQ(static_cast<const void*>(p.target_numbers), t.target_reader) << p.id;
    EXPECT_EQ(p.negation_count_source, s.negation) << p.id;
    EXPECT_EQ(p.negation_count_target, t.negation) << p.id;
    EXPECT_EQ(p.owner_named_source, s.named) << p.id;
    EXPECT_EQ(p.owner_is_speaker_source, s.speaker) << p.id;
    EXPECT_EQ(p.owner_named_target, t.named) << p.id;
    EXPECT_EQ(p.owner_is_speaker_target, t.speaker) << p.id;
    EXPECT_EQ(p.content_words, t.content) << p.id;
    EXPECT_EQ(p.written_in_target, t.script) << p.id;
    EXPECT_EQ(p.clause.min_units, s.min_units) << p.id;
    EXPECT_EQ(p.clause.is_break, s.is_break) << p.id;
  }
}

TEST(LanguagePacks, PackByCode) {
  const std::optional<LanguagePack> en_ko = pack_by_code("en-ko");
  ASSERT_TRUE(en_ko);
  EXPECT_EQ(en_ko->id, language_packs()[0].id);
  EXPECT_EQ(en_ko->system_prompt, language_packs()[0].system_prompt);
  // Near misses: upper case, a trailing space, half a code, empty text, one language twice, the
  // wrong separator and a language without a pack. Lookup is exact and does not tidy its input.
  for (std::string_view code : {"EN-KO", "en-ko ", "en", "", "ko-ko", "en_ko", "fr-en"}) {
    EXPECT_FALSE(pack_by_code(code)) << code;
  }
  for (std::string_view code : {"ko-ja", "ko-zh", "en-ja", "en-zh"}) {
    EXPECT_TRUE(pack_by_code(code)->clip_by_characters) << code;
  }
}

TEST(LanguagePacks, ReversePack) {
  std::set<std::string> reversed;
  for (const LanguagePack& p : language_packs()) {
    const std::optional<LanguagePack> back = reverse_pack(p);
    ASSERT_TRUE(back) << p.id;
    EXPECT_EQ(back->source, p.target);
    EXPECT_EQ(back->target, p.source);
    EXPECT_EQ(reverse_pack(*back)->id, p.id);
    reversed.insert(std::string(back->id));
  }
  // The set drops duplicates, so 14 ids mean that no two packs share a reverse.
  EXPECT_EQ(reversed.size(), 14u);
  // ja-ko itself does not clip by characters and holds back 1. Getting true and 3 shows that the
  // reverse is the table's own ko-ja pack, not ja-ko with its codes swapped.
  const std::optional<LanguagePack> ko_ja = reverse_pack(*pack_by_code("ja-ko"));
  EXPECT_EQ(ko_ja->id, "ko-ja");
  EXPECT_TRUE(ko_ja->clip_by_characters);
  EXPECT_EQ(ko_ja->clip_hold_back, 3u);

  // A holder's own copy with other codes has no reverse.
  LanguagePack odd = *pack_by_code("en-ko");
  // The id still reads en-ko, so a reverse found from the id alone would be ko-en; the changed
  // target has to count.
  odd.target = "fr";
  EXPECT_FALSE(reverse_pack(odd));
}

TEST(LanguagePacks, ClauseRulesBySource) {
  EXPECT_EQ(pack_by_code("ko-en")->clause.min_seconds, 2.5f);
  // The clause rules follow the source and the clip rules the target: ja-ko has
  // clause.by_characters set but clip_by_characters clear.
  EXPECT_TRUE(pack_by_code("ja-ko")->clause.by_characters);
  EXPECT_TRUE(pack_by_code("ja-en")->clause.use_breaks);
  EXPECT_TRUE(pack_by_code("zh-ko")->clause.by_characters);
  EXPECT_FALSE(pack_by_code("zh-ko")->clause.use_breaks);
  EXPECT_FALSE(pack_by_code("es-ko")->clause.by_characters);
  EXPECT_EQ(pack_by_code("es-ko")->clause.min_units, 3u);
}

TEST(LanguagePacks, ListsKeepTheirOrder) {
  const LanguagePack en_ko = *pack_by_code("en-ko");
  EXPECT_EQ(en_ko.topic_shift_phrases.front(), "moving on");
  EXPECT_EQ(en_ko.topic_shift_phrases.back(), "let's review");
  EXPECT_EQ(en_ko.closing_phrases.back(), "translated by*");
  EXPECT_EQ(en_ko.check_examples.front().source, "We are not shipping on Friday.");
  EXPECT_EQ(en_ko.check_examples.front().reference, "금요일에는 출시하지 않아요.");
  EXPECT_EQ(en_ko.check_examples.back().source, "So the launch is on Friday, isn't it?");
  EXPECT_EQ(en_ko.idiom_remarks[2].phrases.front(), "circle back");
  EXPECT_EQ(en_ko.idiom_remarks[23].remark, "‘이론상으로는’, 즉 실제로는 어렵다는 뜻이 담길 때가 많아요.");
  EXPECT_EQ(en_ko.misreading_examples[2].forbidden.size(), 2u);
  const LanguagePack ko_en = *pack_by_code("ko-en");
  // 2만 5천 is 2 x 10,000 + 5 x 1,000 = 25,000, and 30만 is 30 x 10,000 = 300,000.
  EXPECT_EQ(ko_en.check_examples[15].source, "시청자가 2만 5천 명에서 30만 명으로 늘었어요.");
  EXPECT_EQ(ko_en.check_examples[15].reference, "Viewers grew from 25,000 to 300,000.");
  // The English packs share the English sentences; the other sources hold the Korean set in their language
  // with the ko-en references.
  EXPECT_EQ(pack_by_code("en-es")->check_examples[16].source, en_ko.check_examples[16].source);
  EXPECT_EQ(pack_by_code("es-en")->check_examples[20].reference, ko_en.check_examples[20].reference);
  // True at index 0 but not along the whole list: at index 20 ja-ko writes 2.3 in digits where the
  // Korean source spells the number out.
  EXPECT_EQ(pack_by_code("ja-ko")->check_examples[0].reference, ko_en.check_examples[0].source);
  EXPECT_EQ(pack_by_code("ko-ja")->check_examples[0].reference, pack_by_code("ja-en")->check_examples[0].source);
}

}  // namespace
}  // namespace tavro::translate
