// The glossary matcher: which of the user's terms a caption line and its recent context mention, rendered
// as short hint lines for the translation prompt, and the names among them that the answer checks look for.
//
// A Glossary has five slots that its owner fills from its configuration; each setter replaces its slot
// whole. Slot 0 (the user's glossary text) ranks first, then slot 1 (a second glossary text), slot 2 (the
// glossary packs in use), and slots 3 and 4 (ready-made entry lists) share the last rank.
//
//   Glossary glossary = glossary_new();
//   glossary_set_primary(glossary, settings.glossary);   // "Minsu (민수), GPU (그래픽 처리 장치)"
//   glossary_set_mode(glossary, pack.source == "ko");    // Korean source: Korean targets are searched too
//   GlossaryHints hints = glossary_apply(glossary, recent_lines, "Minsoo asked about the GPUs");
//   // hints.lines: {"GPU (그래픽 처리 장치)", "Minsu (민수; heard as \"Minsoo\")"}
//   // hints.names: {{"민수", "Minsu"}}
//   std::string terms = glossary_join(hints.lines);      // what the system prompt carries
//
// The hints never exceed kHintLines lines and kHintBudget units (glossary_entry.h), however large the
// glossary. A Glossary is used by one thread at a time; none of these functions fails.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "translate/glossary/glossary_entry.h"
#include "translate/glossary/glossary_pack.h"
#include "translate/glossary/term_list.h"

namespace tavro::translate {

// Glossary: five searchable entry lists and the mode flag. Change it only through the functions below.
struct Glossary {
  static constexpr std::size_t kSlots = 5;
  std::array<internal::TermList, kSlots> slots;
  bool korean_source = false;
};

// GlossaryHints: what glossary_apply found.
struct GlossaryHints {
  std::vector<std::string> lines;               // at most kHintLines hint lines, best first
  std::vector<std::vector<std::string>> names;  // per listed name entry: target, source, variants (non-blank)

  friend bool operator==(const GlossaryHints&, const GlossaryHints&) = default;
};

// glossary_new: five empty slots, `korean_source` off.
Glossary glossary_new();

// glossary_set_mode: callers pass true when the translation's source language is Korean ("ko"); then the
// Korean targets of slots 0, 3 and 4, and of the plain names of slots 1 and 2, are searched too. A change
// rebuilds every slot; the same value changes nothing.
void glossary_set_mode(Glossary& glossary, bool korean_source);

// glossary_set_primary / glossary_set_secondary: slot 0 / slot 1 become the entries of the glossary text
// (user_entries: unreadable lines are dropped). Slot 1's names are never found by sound.
void glossary_set_primary(Glossary& glossary, std::string_view text);
void glossary_set_secondary(Glossary& glossary, std::string_view text);

// glossary_set_names: slot 2 becomes copies of the entries of `packs` (the packs in use), pack by pack.
void glossary_set_names(Glossary& glossary, std::span<const GlossaryPack> packs);

// glossary_set_fourth / glossary_set_fifth: slot 3 / slot 4 take `entries` over; slot 4's names are never
// found by sound.
void glossary_set_fourth(Glossary& glossary, std::vector<GlossaryEntry> entries);
void glossary_set_fifth(Glossary& glossary, std::vector<GlossaryEntry> entries);

// glossary_apply: the hints for `line` with its `context` (the recent lines, may be empty). Terms are found
// in the context's and then the line's words: whole terms (only the last word inflected or followed by a
// Korean particle), known mis-hearings (reported as heard), and capitalised words that sound like a name
// entry. Each entry gives at most one line: "source (target; first name; note; heard as \"...\")", the
// source alone when it has none of these. The user's glossary comes first, then what was heard otherwise,
// then the rest, the line's own terms before the context's; a line that does not fit what is left of the
// budget is skipped and a later, cheaper one may still be listed.
GlossaryHints glossary_apply(const Glossary& glossary, std::string_view context, std::string_view line);

// glossary_join: the hint lines joined by ", ".
std::string glossary_join(std::span<const std::string> lines);

}  // namespace tavro::translate
