// Glossary entries: one term of the user's glossary, of a glossary pack or of a meeting's material, and the
// hint budget that bounds how much glossary text a translation prompt carries.
//
//   GlossaryEntry minsu = term_new("Minsu", "민수");
//   minsu.name = NameFlags{.by_sound = true};      // may be found when the recognizer writes "Minsoo"
//   hint_units("Minsu (민수)");                    // 5: eight ASCII characters are 2, "민수" 2, the line 1
//
// Plain values; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// NameFlags: what kind of name a name entry is.
struct NameFlags {
  bool first = false;     // a first name
  bool last = false;      // a family name
  bool common = false;    // also a common word: matched only as written, never at a sentence start
  bool ko_word = false;   // its Korean form is an ordinary Korean word, so that form is not searched for
  bool by_sound = false;  // may be found by its sound code when the recognizer spelled it otherwise

  friend bool operator==(const NameFlags&, const NameFlags&) = default;
};

// GlossaryEntry: one term.
struct GlossaryEntry {
  std::string source;                 // the term in the source language; never empty
  std::string target;                 // the translation to use; may be empty
  std::vector<std::string> variants;  // other written forms, matched like the source
  std::vector<std::string> heard_as;  // known mis-hearings, matched loosely and reported as heard
  std::string note;                   // shown with the term; may be empty
  bool exact_case = false;            // matched only as written, never at a sentence start
  std::optional<NameFlags> name;      // present on name entries only

  friend bool operator==(const GlossaryEntry&, const GlossaryEntry&) = default;
};

// term_new: an entry with copies of `source` and `target`, nothing else set.
inline GlossaryEntry term_new(std::string_view source, std::string_view target) {
  GlossaryEntry entry;
  entry.source = std::string(source);
  entry.target = std::string(target);
  return entry;
}

// The glossary part of one prompt: at most kHintLines lines costing at most kHintBudget units together.
inline constexpr std::size_t kHintBudget = 300;
inline constexpr std::size_t kHintLines = 40;

// hint_units: what `text` costs as one hint line: one unit per four ASCII characters (a remainder of one to
// three is one more), one per other character (an invalid byte counts as one), and one for the line.
std::size_t hint_units(std::string_view text);

// entry_units: hint_units of all the entry's texts (source, target, note, variants and mis-hearings) as if
// they were one line. The readers leave out an entry above kHintBudget: its hint could never be listed, and
// a glossary file must not be able to fill the prompt's budget with one term.
std::size_t entry_units(const GlossaryEntry& entry);

}  // namespace tavro::translate
