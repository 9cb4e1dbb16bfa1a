/*
 * Builds the corrected form of a shown line, or the reason there is none, without sending anything
 * or keeping state. A null pack selects relabelling, and a pack selects the checked translation in
 * the answer. Both paths start from cleared, which copies the line and drops findings that
 * belonged to the old translation.
 */
#include "engine/rework/heard_language.h"

#include <utility>

#include "base/unicode.h"
#include "engine/lines/text_measures.h"
#include "translate/checks/pack_checks.h"

namespace tavro::engine {
namespace {

// kNamedCodeBytes: how much of a named code a refusal repeats.
constexpr std::size_t kNamedCodeBytes = 16;

RetranslateRefusal same() { return RetranslateRefusal{.reason = NotRetranslatedReason::Same}; }

// cleared: the line with its translation's own findings gone, ready for a new text.
Event::Line cleared(const Event::Line& line) {
  // Copying everything first lets fields not reset here carry over. Target, pair, lang and checked
  // still hold old values, so both callers must set them.
  Event::Line copy = line;
  copy.numbers.clear();
  copy.glossary.clear();
  copy.error.reset();
  copy.negation_flipped = false;
  copy.untranslated = false;
  copy.via = LineVia::Retranslated;
  return copy;
}

}  // namespace

CorrectedLine heard_language_line(const Event::Line& line, const translate::LanguagePack* pack,
                                  const CorrectionAnswer& answer) {
  // The answer is not read on this path, so a default one will do.
  if (pack == nullptr) {
    if (line.pair.source == line.pair.target) return std::unexpected(same());
    Event::Line relabelled = cleared(line);
    relabelled.target = line.source;
    relabelled.pair = Lang{line.pair.target, line.pair.target};
    relabelled.lang.clear();  // no pack serves a line shown as heard
    relabelled.checked = false;
    return relabelled;
  }
  if (!answer) return std::unexpected(failed_refusal(answer.error()));
  const std::string_view text = base::trim_white_space(answer->text);
  if (text.empty()) return std::unexpected(failed_refusal(std::string(kEmptyCorrectionText)));
  const Lang codes{std::string(pack->source), std::string(pack->target)};
  // Text and codes must both match. If an en to es line gets the same Spanish text from ko-es, it
  // is still a new line, because its pair changes.
  if (codes == line.pair && text == base::trim_white_space(line.target)) return std::unexpected(same());
  Event::Line corrected = cleared(line);
  corrected.target = std::string(text);
  corrected.pair = codes;
  corrected.lang = std::string(pack->id);
  corrected.numbers = answer->numbers;
  corrected.untranslated = answer->source_kept;
  // An untranslated text is not compared with its source; the short circuit leaves the mark false.
  corrected.negation_flipped =
      !corrected.untranslated && translate::negation_changed(*pack, corrected.source, corrected.target);
  corrected.checked = !corrected.untranslated;
  return corrected;
}

std::optional<translate::LanguagePack> correction_pack(std::string_view named, const Event::Line& line) {
  for (const translate::LanguagePack& pack : translate::language_packs()) {
    // Codes are compared exactly, so "KO" does not find the ko pack.
    if (pack.source == named && pack.target == line.pair.target) return pack;
  }
  return std::nullopt;
}

std::string missing_pack_text(std::string_view named, std::string_view target) {
  // Only the named code is cut; the target is the line's own code.
  return "no language pack from " + std::string(cut_to_bytes(named, kNamedCodeBytes)) + " into " + std::string(target);
}

}  // namespace tavro::engine
