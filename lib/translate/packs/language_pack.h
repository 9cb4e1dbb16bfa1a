// Language packs: the fourteen directed language pairs the translation library knows, with everything that
// differs between them: the prompts the local model receives (system prompt, retry note, the labels of the
// user turn, the summary, notes, answer and reply prompts), the draft and clause rules, the check functions
// of the two languages (number readers, negation counters, owner tests, script test, content words) and the
// word lists (topic openers, end-of-video phrases, the en-ko meeting idioms).
//
//   std::optional<LanguagePack> pack = pack_by_code("en-ko");
//   std::optional<LanguagePack> back = reverse_pack(*pack);  // ko-en
//   std::string system = system_message(*pack, glossary_join(hints.lines));  // "translate/messages.h"
//
// The table is constant and compiled in; there is no file format for packs. Lookups hand out independent
// copies (all texts and lists are views of constant data, all functions plain pointers), so a holder may
// keep and change its own copy. Any thread, no lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "numguard/model.h"
#include "translate/text/clause.h"
#include "translate/text/content_words.h"
#include "translate/text/negation/negation.h"
#include "translate/text/owners.h"
#include "translate/text/script.h"

namespace tavro::translate {

// CheckExample: a source sentence and a reference translation into the pack's target.
struct CheckExample {
  std::string_view source;
  std::string_view reference;
};

// MisreadingExample: a sentence whose translation must not hold the forbidden words.
struct MisreadingExample {
  std::string_view source;
  std::span<const std::string_view> forbidden;
  std::string_view reference;
};

// IdiomRemark: meeting phrases (lower case, straight apostrophes) and the remark shown when one is said.
struct IdiomRemark {
  std::span<const std::string_view> phrases;
  std::string_view remark;
};

// NegationPairCheck: the counts of a source and its translation refined against each other (source first).
using NegationPairCheck = std::pair<NegationCount, NegationCount> (*)(std::string_view source,
                                                                      std::string_view translation);

// LanguagePack: one directed language pair. Fields in the order of the pack record.
struct LanguagePack {
  bool clip_by_characters = false;   // drafts are clipped by characters (Japanese and Chinese targets)
  std::uint64_t clip_hold_back = 1;  // final units of a draft left out when it is reused: ja 3, zh 2, else 1
  ClauseRule clause;                 // by the source language
  std::string_view id;               // "en-ko" ...
  std::string_view source;           // "en", "ko", "ja", "zh" or "es"
  std::string_view target;
  std::string_view system_prompt;
  std::string_view retry_note;
  std::string_view terms_label;     // "Names and terms"
  std::string_view context_label;   // "Previous sentences (context only, do not translate)"
  std::string_view sentence_label;  // "Sentence to translate"
  std::string_view lines_summary_prompt;
  std::string_view notes_prompt;
  std::string_view answer_prompt;
  ContentWords content_words = nullptr;                   // of the target language
  std::span<const std::string_view> topic_shift_phrases;  // of the source language, matched lower-cased
  OwnerNamed owner_named_source = nullptr;
  OwnerIsSpeaker owner_is_speaker_source = nullptr;
  OwnerNamed owner_named_target = nullptr;
  OwnerIsSpeaker owner_is_speaker_target = nullptr;
  std::string_view reply_prompt;
  std::span<const IdiomRemark> idiom_remarks;                    // en-ko only
  const numguard::SourceNumberReader* source_numbers = nullptr;  // never null in a table pack
  const numguard::TargetNumberReader* target_numbers = nullptr;  // never null in a table pack
  NegationCounter negation_count_source = nullptr;
  NegationCounter negation_count_target = nullptr;
  ScriptTest written_in_target = nullptr;
  std::span<const CheckExample> check_examples;
  std::span<const MisreadingExample> misreading_examples;  // en-ko only
  std::span<const std::string_view> closing_phrases;       // end-of-video phrases of the source; "x*": begins with x
  NegationPairCheck negation_pair_check = nullptr;         // en-ko and ko-en only
  bool experimental = false;
};

// language_packs: the fourteen packs in table order (en-ko, ko-en, ko-ja, ko-zh, ko-es, en-ja, en-zh, en-es,
// ja-en, zh-en, es-en, ja-ko, zh-ko, es-ko).
std::span<const LanguagePack> language_packs();

// pack_by_code: a copy of the pack whose id is exactly `code`; nullopt for any other code ("EN-KO",
// "en-ko ", "en").
std::optional<LanguagePack> pack_by_code(std::string_view code);

// reverse_pack: a copy of the first pack in table order that goes from `pack`'s target to its source;
// nullopt when the codes are not those of a built-in pair.
std::optional<LanguagePack> reverse_pack(const LanguagePack& pack);

}  // namespace tavro::translate
