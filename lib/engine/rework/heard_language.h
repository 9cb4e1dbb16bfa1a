// A shown line corrected for the language it was heard in: the user names the language the line was really
// spoken in, and the line is shown again, translated from that language into its target language, or, when
// the named language is the target language itself, as it was heard. The corrected line keeps the line's id,
// source, unsure words, jargon notes, idiom note, speaker, latency, overlap and brief marks, and is marked
// retranslated.
//
//   auto corrected = heard_language_line(*shown, pack, answer);   // answer: translate_checked's, or its error
//   if (!corrected) return refuse(shown->id, corrected.error());  // "same", or "failed" with a text
//   (void)retranslate_job(shared, *corrected, events);
//
// Pure functions; any thread.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/services/retranslation.h"
#include "translate/packs/language_pack.h"
#include "translate/translate_checked.h"

namespace tavro::engine {

// kEmptyCorrectionText: the refusal of an answer that is empty once trimmed.
inline constexpr std::string_view kEmptyCorrectionText = "the translation was empty";

// CorrectionAnswer: a translation of the line's source, or the text of its failure.
using CorrectionAnswer = std::expected<translate::CheckedTranslation, std::string>;

// CorrectedLine: the line as it is to be shown again, or why it is not.
using CorrectedLine = std::expected<Event::Line, RetranslateRefusal>;

// heard_language_line: without a pack (the named language is the line's target language): Same for a
// same-language line, else the line relabelled into its target language, its source as its text, without
// numbers, term mentions, error, negation or untranslated marks. With a pack: a failure passes on as Failed with
// its text; an answer blank once trimmed is Failed kEmptyCorrectionText; the pack's codes and the trimmed text
// equal to the line's codes and trimmed target is Same; otherwise the line with the trimmed text, the pack's codes
// and id, the answer's numbers and untranslated mark, the negation check of the new text (false when untranslated)
// and no term mentions or error.
CorrectedLine heard_language_line(const Event::Line& line, const translate::LanguagePack* pack,
                                  const CorrectionAnswer& answer);

// correction_pack: the built-in pack from `named` into the line's target code, the first in table order; none
// when the table has none.
std::optional<translate::LanguagePack> correction_pack(std::string_view named, const Event::Line& line);

// missing_pack_text: "no language pack from {named} into {target}", the named code cut to 16 bytes at a character
// boundary (it comes from a page and may be anything).
std::string missing_pack_text(std::string_view named, std::string_view target);

}  // namespace tavro::engine
