// The searchable form of a list of glossary entries, shared by the glossary matcher and the heard-terms
// table: every written form of every entry as a pattern of words, filed under the forms of its first word, so
// that a text is searched with a few lookups per token instead of one pass per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "translate/glossary/glossary_entry.h"
#include "translate/text/tokens.h"

namespace tavro::translate::internal {

// KoreanTargets: which entries also have their target searched (in Korean source text).
enum class KoreanTargets : std::uint8_t { None, All, PlainNames };

// plain_name_target: a name entry, neither `common` nor `ko_word`, whose target has more than one character.
bool plain_name_target(const GlossaryEntry& entry);

// TermPattern: the words of one written form of an entry, to be found in consecutive tokens.
struct TermPattern {
  std::vector<std::string> words;
  std::vector<bool> exact;         // per word: compared with the token as written, not lower-cased
  std::size_t entry = 0;           // index into TermList::entries
  bool loose = false;              // from `heard_as`: word for word in lower case, no inflection
  bool no_sentence_start = false;  // its first token may not open a sentence
  bool korean = false;             // from a Korean target: a particle may follow the last word
};

// SoundName: a name entry that may be found by sound.
struct SoundName {
  std::string name;  // the source in lower case
  std::string code;  // sound_code of `name`
  std::size_t entry = 0;
};

struct TermList {
  std::vector<GlossaryEntry> entries;
  std::vector<TermPattern> patterns;  // numbered in the order they were made
  std::vector<SoundName> sound_names;
  // lower-case word -> numbers of the patterns filed under it, in filing order
  std::unordered_map<std::string, std::vector<std::uint32_t>> first_words;
};

// term_list_build: the patterns and sound names of `entries` (taken over), with the targets of the entries
// that `targets` selects searched too when they hold Hangul.
TermList term_list_build(std::vector<GlossaryEntry> entries, KoreanTargets targets);

// ScannedText: the tokens of a text with the word forms the search asks for, each made once per token.
class ScannedText {
 public:
  explicit ScannedText(std::vector<TextToken> tokens);

  std::size_t size() const { return tokens_.size(); }
  const TextToken& token(std::size_t i) const { return tokens_[i]; }
  // word_variants / particle_stems of the token's lower case, and of its text as written.
  const std::vector<std::string>& lower_variants(std::size_t i) const;
  const std::vector<std::string>& lower_stems(std::size_t i) const;
  const std::vector<std::string>& text_variants(std::size_t i) const;
  const std::vector<std::string>& text_stems(std::size_t i) const;

 private:
  struct Forms {
    std::optional<std::vector<std::string>> lower_variants, lower_stems, text_variants, text_stems;
  };
  std::vector<TextToken> tokens_;
  mutable std::vector<Forms> forms_;
};

// term_matches: `pattern` matches the tokens from `at` on. Only the last word may be inflected or carry a
// Korean particle; a loose pattern matches word for word in lower case.
bool term_matches(const TermPattern& pattern, const ScannedText& text, std::size_t at);

// TermMatch: a pattern found in a text.
struct TermMatch {
  std::size_t list = 0;  // which list it was found in (the caller's number)
  std::size_t rank = 0;
  std::uint32_t pattern = 0;
  std::size_t words = 0;
  bool loose = false;
  std::size_t start = 0;  // its first token
};

// find_term_matches: appends the matches of `list`'s patterns at every position of `text`, found through
// the keys of each token (word_variants of its lower case, then its particle_stems when `stem_keys`); a
// pattern is tried once per position.
void find_term_matches(const TermList& list, std::size_t list_number, std::size_t rank, const ScannedText& text,
                       bool stem_keys, std::vector<TermMatch>& out);

// select_term_matches: the matches that win, in the order they are taken: loose first, then more words,
// lower rank, earlier start (found order among equals); a match touching a position an earlier one covered is
// dropped. `covered` (one flag per token) is updated.
std::vector<TermMatch> select_term_matches(std::vector<TermMatch> matches, std::vector<bool>& covered);

}  // namespace tavro::translate::internal
