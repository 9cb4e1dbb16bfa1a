/*
 * Builds the table of language packs once and answers lookups from it. Each row of kRows joins a
 * source side and a target side, and make_pack merges the two with the prompts, word lists and
 * examples found by pair id or source code. Language-wide settings therefore sit in one side
 * record and reach every pair that uses it, while settings tied to one pair are chosen by its id.
 * The lookups go through table(), which builds the packs on the first call, and the two that
 * return a single pack copy it.
 */
#include "translate/packs/language_pack.h"

#include <array>

#include "numguard/lang/en_source.h"
#include "numguard/lang/en_target.h"
#include "numguard/lang/es_source.h"
#include "numguard/lang/es_target.h"
#include "numguard/lang/han_source.h"
#include "numguard/lang/han_target.h"
#include "numguard/lang/ko_source.h"
#include "numguard/lang/ko_target.h"
#include "translate/packs/pack_lists.h"
#include "translate/packs/pack_prompts.h"
#include "translate/text/korean_words.h"
#include "translate/text/script.h"

namespace tavro::translate {
namespace {

// The three labels are repeated in kLabels of messages.cpp, there with the ":" that the message
// builders add after them. Change both together, or section_text stops removing the label from
// outside text.
constexpr std::string_view kTermsLabel = "Names and terms";
constexpr std::string_view kContextLabel = "Previous sentences (context only, do not translate)";
constexpr std::string_view kSentenceLabel = "Sentence to translate";

// What a pack takes from its source language.
struct SourceSide {
  // Also the key for internal::source_lists and one of the two codes reverse_pack compares, so it
  // must match the spelling used by the target side of the same language.
  std::string_view code;
  ClauseRule clause;
  OwnerNamed owner_named;
  OwnerIsSpeaker owner_is_speaker;
  const numguard::SourceNumberReader* numbers;
  NegationCounter negation;
};

// What a pack takes from its target language.
struct TargetSide {
  std::string_view code;
  bool clip_by_characters;
  // Goes with clip_by_characters: the two sides clipped by characters hold back 3 (ja) and 2 (zh),
  // the others 1.
  std::uint64_t clip_hold_back;
  ContentWords content_words;
  OwnerNamed owner_named;
  OwnerIsSpeaker owner_is_speaker;
  const numguard::TargetNumberReader* numbers;
  NegationCounter negation;
  ScriptTest written_in_target;
};

// The side records are filled by position, so a reordered or inserted field in the struct means
// changing each of them. They are constants at namespace scope because kRows keeps their
// addresses.
constexpr SourceSide kSourceEn{
    "en", kEnglishClauseRule, owner_named_en, owner_is_speaker_en, &numguard::kEnglishSourceReader, negation_count_en};
constexpr SourceSide kSourceKo{
    "ko", kKoreanClauseRule, owner_named_ko, owner_is_speaker_ko, &numguard::kKoreanSourceReader, negation_count_ko};
// Japanese, Chinese and Spanish share owner_named_plain and no_clause_break in the two owner
// slots; English and Korean have functions of their own there, on both sides.
constexpr SourceSide kSourceJa{
    "ja", kJapaneseClauseRule, owner_named_plain, no_clause_break, &numguard::kJapaneseSourceReader, negation_count_ja};
constexpr SourceSide kSourceZh{
    "zh", kChineseClauseRule, owner_named_plain, no_clause_break, &numguard::kChineseSourceReader, negation_count_zh};
constexpr SourceSide kSourceEs{
    "es", kSpanishClauseRule, owner_named_plain, no_clause_break, &numguard::kSpanishSourceReader, negation_count_es};

constexpr TargetSide kTargetEn{"en",
                               false,
                               1,
                               content_words_en,
                               owner_named_en,
                               owner_is_speaker_en,
                               &numguard::kEnglishTargetReader,
                               negation_count_en,
                               written_in_latin};
constexpr TargetSide kTargetKo{"ko",
                               false,
                               1,
                               content_words_ko,
                               owner_named_ko,
                               owner_is_speaker_ko,
                               &numguard::kKoreanTargetReader,
                               negation_count_ko,
                               written_in_korean};
constexpr TargetSide kTargetJa{"ja",
                               true,
                               3,
                               content_words_ja,
                               owner_named_plain,
                               no_clause_break,
                               &numguard::kJapaneseTargetReader,
                               negation_count_ja,
                               written_in_japanese};
constexpr TargetSide kTargetZh{"zh",
                               true,
                               2,
                               content_words_zh,
                               owner_named_plain,
                               no_clause_break,
                               &numguard::kChineseTargetReader,
                               negation_count_zh,
                               written_in_chinese};
// Shares written_in_latin with the English target, so that test alone does not tell Spanish from
// English.
constexpr TargetSide kTargetEs{"es",
                               false,
                               1,
                               content_words_es,
                               owner_named_plain,
                               no_clause_break,
                               &numguard::kSpanishTargetReader,
                               negation_count_es,
                               written_in_latin};

// The id is written by hand beside the two sides, and nothing checks that they agree: prompts and
// examples follow the id, while word lists, functions and reverse_pack follow the sides.
struct PairRow {
  std::string_view id;
  const SourceSide* source;
  const TargetSide* target;
  bool experimental;
};

// The table order is the order of search in reverse_pack.
constexpr PairRow kRows[] = {
    {"en-ko", &kSourceEn, &kTargetKo, false}, {"ko-en", &kSourceKo, &kTargetEn, false},
    {"ko-ja", &kSourceKo, &kTargetJa, false}, {"ko-zh", &kSourceKo, &kTargetZh, false},
    {"ko-es", &kSourceKo, &kTargetEs, false}, {"en-ja", &kSourceEn, &kTargetJa, true},
    {"en-zh", &kSourceEn, &kTargetZh, true},  {"en-es", &kSourceEn, &kTargetEs, false},
    {"ja-en", &kSourceJa, &kTargetEn, true},  {"zh-en", &kSourceZh, &kTargetEn, true},
    {"es-en", &kSourceEs, &kTargetEn, false}, {"ja-ko", &kSourceJa, &kTargetKo, true},
    {"zh-ko", &kSourceZh, &kTargetKo, true},  {"es-ko", &kSourceEs, &kTargetKo, true},
};
// Taken from the rows, so a new row enlarges the table without another edit.
constexpr std::size_t kPackCount = std::size(kRows);

LanguagePack make_pack(const PairRow& row, const internal::PackPrompts& prompts) {
  const SourceSide& s = *row.source;
  const TargetSide& t = *row.target;
  const internal::SourceLists lists = internal::source_lists(s.code);
  // Selects the idiom remarks and misreading examples, which stay empty spans for every other
  // pair.
  const bool en_ko = row.id == "en-ko";
  // Stays null for all pairs but en-ko and ko-en, so a caller has to test the pointer before
  // calling it.
  NegationPairCheck pair_check = nullptr;
  if (en_ko) pair_check = negation_pair_en_ko;
  if (row.id == "ko-en") pair_check = negation_pair_ko_en;
  // Designated initialisers must follow the declaration order of LanguagePack, or this does not
  // compile. A field left out here would silently keep its default.
  return LanguagePack{
      .clip_by_characters = t.clip_by_characters,
      .clip_hold_back = t.clip_hold_back,
      .clause = s.clause,
      .id = row.id,
      .source = s.code,
      .target = t.code,
      .system_prompt = prompts.system,
      .retry_note = prompts.retry,
      .terms_label = kTermsLabel,
      .context_label = kContextLabel,
      .sentence_label = kSentenceLabel,
      .lines_summary_prompt = prompts.summary,
      .notes_prompt = prompts.notes,
      .answer_prompt = prompts.answer,
      .content_words = t.content_words,
      .topic_shift_phrases = lists.topic_shift_phrases,
      .owner_named_source = s.owner_named,
      .owner_is_speaker_source = s.owner_is_speaker,
      .owner_named_target = t.owner_named,
      .owner_is_speaker_target = t.owner_is_speaker,
      .reply_prompt = prompts.reply,
      .idiom_remarks = en_ko ? internal::idiom_remarks_en_ko() : std::span<const IdiomRemark>(),
      .source_numbers = s.numbers,
      .target_numbers = t.numbers,
      .negation_count_source = s.negation,
      .negation_count_target = t.negation,
      .written_in_target = t.written_in_target,
      .check_examples = internal::check_examples(row.id),
      .misreading_examples = en_ko ? internal::misreading_examples_en_ko() : std::span<const MisreadingExample>(),
      .closing_phrases = lists.closing_phrases,
      .negation_pair_check = pair_check,
      .experimental = row.experimental,
  };
}

// The language makes the first initialisation of a local static safe across threads: later callers
// wait for it, then read constant data without a lock.
const std::array<LanguagePack, kPackCount>& table() {
  // Built on first use: the lists live in other translation units, and a static of another unit may ask
  // for a pack before those units' dynamic initialisers have run.
  static const std::array<LanguagePack, kPackCount> packs = [] {
    std::array<LanguagePack, kPackCount> out{};
    // Row i becomes pack i, which keeps the table order that language_packs exposes and
    // reverse_pack searches.
    for (std::size_t i = 0; i < kPackCount; ++i) out[i] = make_pack(kRows[i], internal::pack_prompts(kRows[i].id));
    return out;
  }();
  return packs;
}

}  // namespace

// The span views the static table itself, so nothing is copied and it stays valid after the call.
std::span<const LanguagePack> language_packs() { return table(); }

std::optional<LanguagePack> pack_by_code(std::string_view code) {
  // Every id in kRows is five bytes long, so "en" or "en-ko " is turned away before the table is
  // touched. An id of another length would need this test changed, or it could never be found.
  if (code.size() != 5) return std::nullopt;
  for (const LanguagePack& pack : table()) {
    // The comparison is exact: "EN-KO" passes the length test but equals no id.
    if (pack.id == code) return pack;
  }
  return std::nullopt;
}

std::optional<LanguagePack> reverse_pack(const LanguagePack& pack) {
  for (const LanguagePack& candidate : table()) {
    // Compares language codes and not ids: for en-ko it looks for source "ko" and target "en" and
    // finds ko-en. The result carries its own settings, so ko-ja is not experimental while its
    // reverse ja-ko is.
    if (candidate.source == pack.target && candidate.target == pack.source) return candidate;
  }
  // Reached when no row joins the swapped codes, for example with a caller's own pack from "ja" to
  // "zh".
  return std::nullopt;
}

}  // namespace tavro::translate
