// Term protection: before a line is translated, each glossary term of the source is replaced by a
// placeholder ("TVQA", "TVQB" ...) that the model copies unchanged; afterwards the placeholders are replaced
// by the target terms, and a Korean particle after a restored term is made to fit the term's last syllable.
//
//   std::vector<ProtectableTerm> terms = protectable_terms(entries, written_in_korean);  // {"meeting", "회의"}
//   ProtectedText hidden = protect_terms("The meeting starts now", terms);   // "The TVQA starts now"
//   std::optional<std::string> back = restore_terms(hidden, "TVQA가 지금 시작해요", "ko");
//   // "회의가 지금 시작해요"; nullopt when the model repeated or mangled a placeholder
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "translate/checks/refusal.h"
#include "translate/glossary/glossary_entry.h"

namespace tavro::translate {

// kPlaceholderHead: every placeholder is the head and one capital letter; kMaxPlaceholders of them at most.
inline constexpr std::string_view kPlaceholderHead = "TVQ";
inline constexpr std::size_t kMaxPlaceholders = 26;

// TermMapping: a placeholder and the target term it stands for.
struct TermMapping {
  std::string placeholder;
  std::string target;

  friend bool operator==(const TermMapping&, const TermMapping&) = default;
};

// ProtectedText: the source with placeholders in place of its terms, and their mappings in order of the
// letters.
struct ProtectedText {
  std::string text;
  std::vector<TermMapping> mappings;

  friend bool operator==(const ProtectedText&, const ProtectedText&) = default;
};

// ProtectableTerm: a source form and the target term it becomes.
struct ProtectableTerm {
  std::string source;
  std::string target;

  friend bool operator==(const ProtectableTerm&, const ProtectableTerm&) = default;
};

// korean_particle_pairs: (form after a final consonant, form after a vowel), tried in this order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> korean_particle_pairs = {
    {{"으로", "로"}, {"이랑", "랑"}, {"은", "는"}, {"이", "가"}, {"을", "를"}, {"과", "와"}}};

// has_marker: the text, ASCII letters upper-cased, contains kPlaceholderHead.
bool has_marker(std::string_view text);

// protectable_terms: per entry in order, its target cut at the first "/" and trimmed; an entry whose cut
// target is empty, equals its source or fails `written_in_target` gives nothing; otherwise (trimmed source,
// target) when the trimmed source is not empty, then (trimmed variant, target) per non-empty variant.
std::vector<ProtectableTerm> protectable_terms(std::span<const GlossaryEntry> entries, ScriptTest written_in_target);

// protect_terms: a text with a marker is returned unchanged without mappings. Otherwise the terms without a
// marker, longest source first (characters; ties keep their order), replace their occurrences: compared
// lower-cased when that changes the byte length of neither the text nor the term; not after a letter or
// digit, not before one when the term is pure ASCII, not overlapping an earlier replacement; the same
// target reuses its placeholder, a new target takes the next letter; no search once kMaxPlaceholders
// mappings exist.
ProtectedText protect_terms(std::string_view text, std::span<const ProtectableTerm> terms);

// restore_terms: `answer` with each mapping's placeholder (found in any ASCII case) replaced by its target,
// and for the target code "ko" the particle after a target that ends in a Hangul syllable made to fit it.
// nullopt when a placeholder occurs more often than in `protected_text`, or a marker is left afterwards.
std::optional<std::string> restore_terms(const ProtectedText& protected_text, std::string_view answer,
                                         std::string_view target_code);

}  // namespace tavro::translate
