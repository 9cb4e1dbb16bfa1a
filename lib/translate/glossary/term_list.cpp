/*
 * Turns glossary entries into word patterns, finds them in a tokenised text and picks the matches
 * that win. term_list_build files each pattern under lower-case keys; find_term_matches looks up
 * the forms of every token among those keys and lets term_matches confirm each candidate. A key
 * hit is only a hint, since case, later words and sentence position are checked against the
 * pattern itself. select_term_matches then resolves overlaps, carrying the taken positions in the
 * caller's `covered` flags.
 */
#include "translate/glossary/term_list.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/glossary/sound_code.h"
#include "translate/internal/chars.h"
#include "translate/internal/glossary_chars.h"
#include "translate/text/word_forms.h"

namespace tavro::translate::internal {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// A written form of the entry (its source or a variant) as a pattern; false when it holds no word.
bool written_pattern(std::string_view form, std::size_t entry, bool strict, TermPattern& pattern) {
  const std::vector<TextToken> tokens = text_tokens(form);
  if (tokens.empty()) return false;
  // The whole pattern is replaced, so flags such as `loose` or `korean` left from an earlier use
  // of the same variable cannot leak in. When there are no tokens it stays untouched.
  pattern = TermPattern{.entry = entry, .no_sentence_start = strict};
  for (const TextToken& t : tokens) {
    const std::string_view text = t.text;
    // Acronyms keep their case even in a non-strict form, and so does an acronym with a plural
    // "s": "GPUs" is compared as written if is_acronym accepts "GPU".
    const bool exact =
        strict || is_acronym(text) || (text.ends_with('s') && is_acronym(text.substr(0, text.size() - 1)));
    pattern.words.push_back(exact ? t.text : t.lower);
    pattern.exact.push_back(exact);
  }
  return true;
}

// A pattern of lower-case words from `form`; false when it holds no word.
bool lower_pattern(std::string_view form, std::size_t entry, TermPattern& pattern) {
  const std::vector<TextToken> tokens = text_tokens(form);
  if (tokens.empty()) return false;
  pattern = TermPattern{.entry = entry};
  for (const TextToken& t : tokens) {
    pattern.words.push_back(t.lower);
    pattern.exact.push_back(false);
  }
  return true;
}

class Builder {
 public:
  explicit Builder(TermList& list) : list_(list) {}

  void file(TermPattern pattern, const std::vector<std::string>& keys) {
    // Taken before the push, so it is the index the pattern is about to get. Keys and patterns
    // must be added together or the numbers in first_words point elsewhere.
    const auto number = static_cast<std::uint32_t>(list_.patterns.size());
    for (const std::string& key : keys) list_.first_words[key].push_back(number);
    list_.patterns.push_back(std::move(pattern));
  }
  void file_under_first(TermPattern pattern) {
    // Copied before the pattern is moved away. `words` must not be empty here, which the false
    // results of the two pattern functions guarantee.
    const std::string key = pattern.words.front();
    file(std::move(pattern), {key});
  }
  // A one-word form is found in its inflected forms too: it is filed under each of them.
  void file_written(TermPattern pattern) {
    // Keys are looked up in lower case, so a case-sensitive pattern is filed in lower case too;
    // its own words keep their case for term_matches.
    const std::string first_lower = base::to_lower(pattern.words.front());
    if (pattern.words.size() == 1) {
      file(std::move(pattern), word_variants(first_lower));
    } else {
      file(std::move(pattern), {first_lower});
    }
  }

 private:
  TermList& list_;
};

bool selects(KoreanTargets targets, const GlossaryEntry& entry) {
  switch (targets) {
    case KoreanTargets::All: return true;
    case KoreanTargets::PlainNames: return plain_name_target(entry);
    case KoreanTargets::None: return false;
  }
  return false;
}

}  // namespace

bool plain_name_target(const GlossaryEntry& entry) {
  // The length is in characters, not bytes: "민수" counts 2 and passes, while a single syllable such
  // as "김" counts 1 and is left out.
  return entry.name && !entry.name->common && !entry.name->ko_word && base::code_point_count(entry.target) > 1;
}

TermList term_list_build(std::vector<GlossaryEntry> entries, KoreanTargets targets) {
  TermList list;
  list.entries = std::move(entries);
  Builder builder(list);
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    const GlossaryEntry& entry = list.entries[i];
    TermPattern pattern;
    // A target equal to its source adds nothing, as the source is filed below anyway. `korean` is
    // set only after lower_pattern, which resets the pattern.
    if (selects(targets, entry) && entry.target != entry.source && holds_hangul(entry.target) &&
        lower_pattern(entry.target, i, pattern)) {
      pattern.korean = true;
      builder.file_under_first(std::move(pattern));
    }
    // Strict forms compare every word as written and may not open a sentence, where a capital does
    // not tell a name from an ordinary word.
    const bool strict = entry.exact_case || (entry.name && entry.name->common);
    if (written_pattern(entry.source, i, strict, pattern)) builder.file_written(std::move(pattern));
    for (const std::string& variant : entry.variants) {
      if (written_pattern(variant, i, strict, pattern)) builder.file_written(std::move(pattern));
    }
    for (const std::string& heard : entry.heard_as) {
      if (!lower_pattern(heard, i, pattern)) continue;
      pattern.loose = true;
      builder.file_under_first(std::move(pattern));
    }
    if (entry.name && entry.name->by_sound && is_name_word(entry.source)) {
      std::string name = base::to_lower(entry.source);
      std::string code = sound_code(name);
      list.sound_names.push_back({std::move(name), std::move(code), i});
    }
  }
  return list;
}

// The size is read from the member, not from the moved-from parameter. This relies on tokens_
// being declared before forms_.
ScannedText::ScannedText(std::vector<TextToken> tokens) : tokens_(std::move(tokens)), forms_(tokens_.size()) {}

// Filled on first request and kept, although the method is const; the optional tells "not made
// yet" from an empty result. There is no locking, so threads sharing one object need their own.
const std::vector<std::string>& ScannedText::lower_variants(std::size_t i) const {
  auto& forms = forms_[i].lower_variants;
  if (!forms) forms = word_variants(tokens_[i].lower);
  return *forms;
}

const std::vector<std::string>& ScannedText::lower_stems(std::size_t i) const {
  auto& forms = forms_[i].lower_stems;
  if (!forms) forms = particle_stems(tokens_[i].lower);
  return *forms;
}

const std::vector<std::string>& ScannedText::text_variants(std::size_t i) const {
  auto& forms = forms_[i].text_variants;
  if (!forms) forms = word_variants(tokens_[i].text);
  return *forms;
}

const std::vector<std::string>& ScannedText::text_stems(std::size_t i) const {
  auto& forms = forms_[i].text_stems;
  if (!forms) forms = particle_stems(tokens_[i].text);
  return *forms;
}

bool term_matches(const TermPattern& pattern, const ScannedText& text, std::size_t at) {
  const std::size_t k = pattern.words.size();
  // `at` is compared first because the unsigned subtraction would wrap. With 5 tokens, a two-word
  // pattern at 4 has one token left and fails.
  if (k == 0 || at > text.size() || text.size() - at < k) return false;
  if (pattern.no_sentence_start && text.token(at).sentence_start) return false;
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t t = at + j;
    const std::string& word = pattern.words[j];
    const bool last = j + 1 == k;
    if (pattern.korean) {
      if (word == text.token(t).lower) continue;
      if (last && contains(text.lower_stems(t), word)) continue;
      return false;
    }
    const bool exact = pattern.exact[j];
    if (word == (exact ? text.token(t).text : text.token(t).lower)) continue;
    // Inflection is allowed at the end only: "design review" can match "design reviews", but
    // "designs review" fails at its first word.
    if (!last || pattern.loose) return false;
    if (contains(exact ? text.text_stems(t) : text.lower_stems(t), word)) continue;
    if (exact) {
      if (contains(text.text_variants(t), word)) continue;
    } else {
      if (contains(text.lower_variants(t), word)) continue;
      // Variants are tried in both directions, so it is enough that either the token's forms list
      // the word or the word's forms list the token.
      if (contains(word_variants(word), text.token(t).lower)) continue;
    }
    return false;
  }
  return true;
}

void find_term_matches(const TermList& list, std::size_t list_number, std::size_t rank, const ScannedText& text,
                       bool stem_keys, std::vector<TermMatch>& out) {
  if (list.patterns.empty()) return;
  std::vector<std::uint32_t> tried;
  for (std::size_t p = 0; p < text.size(); ++p) {
    tried.clear();
    const auto try_key = [&](const std::string& key) {
      const auto filed = list.first_words.find(key);
      if (filed == list.first_words.end()) return;
      for (std::uint32_t number : filed->second) {
        // Several forms of one token can lead to the same pattern; without this check it would be
        // reported more than once at this position.
        if (std::find(tried.begin(), tried.end(), number) != tried.end()) continue;
        tried.push_back(number);
        const TermPattern& pattern = list.patterns[number];
        if (term_matches(pattern, text, p)) {
          out.push_back({list_number, rank, number, pattern.words.size(), pattern.loose, p});
        }
      }
    };
    for (const std::string& key : text.lower_variants(p)) try_key(key);
    if (stem_keys) {
      for (const std::string& key : text.lower_stems(p)) try_key(key);
    }
  }
}

std::vector<TermMatch> select_term_matches(std::vector<TermMatch> matches, std::vector<bool>& covered) {
  std::stable_sort(matches.begin(), matches.end(), [](const TermMatch& a, const TermMatch& b) {
    // The two flags differ here, so returning a.loose puts the loose match first.
    if (a.loose != b.loose) return a.loose;
    if (a.words != b.words) return a.words > b.words;
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.start < b.start;
  });
  std::vector<TermMatch> taken;
  for (const TermMatch& m : matches) {
    // `covered` needs a flag for every token a match spans. A two-word match at 3 sets flags 3 and
    // 4, so a later one-word match at 4 is dropped, as is one on a position set by an earlier
    // call.
    const auto from = covered.begin() + static_cast<std::ptrdiff_t>(m.start);
    const auto to = from + static_cast<std::ptrdiff_t>(m.words);
    if (std::find(from, to, true) != to) continue;
    std::fill(from, to, true);
    taken.push_back(m);
  }
  return taken;
}

}  // namespace tavro::translate::internal
