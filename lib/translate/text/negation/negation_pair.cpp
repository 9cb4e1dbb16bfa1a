// The en-ko pair check: English and Korean state the same negation in different ways, so the two counts
// are refined against each other before they are compared.
#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "base/text.h"
#include "translate/internal/chars.h"
#include "translate/text/check_words.h"
#include "translate/text/negation/korean_negation.h"
#include "translate/text/negation/negation.h"

namespace tavro::translate {
namespace {

using internal::is_one_of;

// Subtracts but stops at zero, because the counts are unsigned and would wrap: taking 3 from 1
// leaves 0.
void take(unsigned& from, unsigned n) { from = from > n ? from - n : 0; }

// English renderings of the Korean lexical negations that keep no negation of their own, tried in order.
constexpr auto kUnchanged = std::to_array<std::string_view>({
    "unchanged",
    "same",
    "remain",
    "remains",
    "remained",
    "stays",
    "stayed",
    "constant",
    "consistent",
    "consistently",
    "steady",
    "intact",
});
// Some of these phrases hold a counted negative ("without a break") and some don't ("nonstop").
// weigh_lexical measures each match with negation_count_en, so both kinds can share a list.
constexpr auto kUnceasing = std::to_array<std::string_view>({
    "constantly",
    "continuously",
    "continually",
    "nonstop",
    "non stop",
    "incessantly",
    "ceaselessly",
    "endlessly",
    "all the time",
    "without a break",
    "without break",
    "without stopping",
});
constexpr auto kCertain = std::to_array<std::string_view>({
    "certainly",
    "surely",
    "definitely",
    "undoubtedly",
    "no doubt",
    "without doubt",
    "without a doubt",
    "for sure",
});

// The stem is two Hangul syllables, six bytes in UTF-8, and is compared whole with the first six
// bytes of the Korean word. A stem of another length would never match.
struct LexicalPhrases {
  std::string_view stem;
  std::span<const std::string_view> phrases;
};

constexpr std::array<LexicalPhrases, 3> kLexicalPhrases = {{
    {"변함", kUnchanged},
    {"끊임", kUnceasing},
    {"틀림", kCertain},
}};

// These count only directly after "no", as in "no objection"; the verbs in the next list may stand
// up to two words after their negator.
constexpr auto kObjectionWords = std::to_array<std::string_view>({
    "denial",
    "refusal",
    "dissent",
    "objection",
    "rejection",
    "objections",
    "opposition",
    "disagreement",
    "disagreements",
});

constexpr auto kObjectionVerbs = std::to_array<std::string_view>({
    "deny",     "object",   "oppose",   "denies",    "denied",    "refuse",    "reject",    "objects",
    "opposes",  "opposed",  "denying",  "refuses",   "refused",   "rejects",   "disagree",  "objected",
    "opposing", "refusing", "rejected", "disagrees", "disagreed", "objecting", "rejecting", "disagreeing",
});

// Matched as prefixes, so particles and endings may follow: 반대하지 is found through 반대.
constexpr auto kKoreanObjectionStems = std::to_array<std::string_view>({
    "반대",
    "반론",
    "반발",
    "이의",
    "이견",
    "거부",
    "거절",
    "부인",
    "부정",
    "마다",
});

// 해야 한다, 와야 돼: "must", not "only then".
constexpr auto kMustVerbs =
    std::to_array<std::string_view>({"하", "해", "했", "할", "합", "되", "돼", "됐", "될", "됩"});

// Finds each phrase at the leftmost run of English words that are all still unused. Marks only ever get
// added, so a place once spoiled stays spoiled and each phrase's search goes forward only.
class PhraseMarks {
 public:
  // Keeps a reference to the word list, so the list must outlive this object. The flags in used_
  // run parallel to it, one for each word.
  explicit PhraseMarks(const std::vector<std::string_view>& words) : words_(words), used_(words.size(), false) {}

  // take: marks and answers true when `phrase` matches somewhere.
  bool take(std::string_view phrase) {
    // The reference points into places_, which may reallocate when a new phrase is added, so it
    // must not be kept across another places_of call.
    Places& places = places_of(phrase);
    while (places.next < places.starts.size() && spoiled(places.starts[places.next], places.length)) ++places.next;
    // Also the way out for a phrase that occurs nowhere, since its list of starts is empty.
    if (places.next == places.starts.size()) return false;
    std::fill_n(used_.begin() + static_cast<std::ptrdiff_t>(places.starts[places.next]), places.length, true);
    return true;
  }

 private:
  struct Places {
    std::string_view phrase;
    std::size_t length = 0;
    std::vector<std::size_t> starts;
    std::size_t next = 0;
  };

  Places& places_of(std::string_view phrase) {
    for (Places& p : places_) {
      if (p.phrase == phrase) return p;
    }
    std::vector<std::string_view> parts;
    // Cuts the phrase at its spaces. For "non stop" the first space is at 3, giving "non"; the
    // next search finds none and is capped at the length 8, giving "stop"; then from is 9 and the
    // loop ends.
    for (std::size_t from = 0; from <= phrase.size();) {
      const std::size_t space = std::min(phrase.find(' ', from), phrase.size());
      parts.push_back(phrase.substr(from, space - from));
      from = space + 1;
    }
    Places p{phrase, parts.size(), {}, 0};
    // The sum is on the left so that a phrase longer than the text gives no round at all;
    // subtracting the lengths instead would wrap. Starts are gathered in rising order, which the
    // forward-only search in take relies on.
    for (std::size_t s = 0; s + parts.size() <= words_.size(); ++s) {
      if (std::equal(parts.begin(), parts.end(), words_.begin() + static_cast<std::ptrdiff_t>(s))) {
        p.starts.push_back(s);
      }
    }
    places_.push_back(std::move(p));
    return places_.back();
  }

  bool spoiled(std::size_t start, std::size_t length) const {
    return std::any_of(used_.begin() + static_cast<std::ptrdiff_t>(start),
                       used_.begin() + static_cast<std::ptrdiff_t>(start + length), [](bool u) { return u; });
  }

  const std::vector<std::string_view>& words_;
  std::vector<bool> used_;
  std::vector<Places> places_;  // few: one per phrase asked
};

// Splits `text` at the characters that `cuts` accepts.
template <class Cuts>
std::vector<std::string_view> split_at(std::string_view text, Cuts cuts) {
  // The cutting character belongs to no piece and the tail is added even when empty, so n cuts
  // give n + 1 pieces and an empty text gives one empty piece. The pieces are views into the text
  // and live no longer than it does.
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (cuts(c.value)) {
      out.push_back(text.substr(from, at - from));
      from = at + c.size;
    }
    at += c.size;
  }
  out.push_back(text.substr(from));
  return out;
}

// Step: Korean lexical negations (변함없다, 끊임없이, 틀림없이) rendered in English without a negation.
void weigh_lexical(const std::vector<std::string_view>& ko_words, const std::vector<std::string_view>& en_words,
                   NegationCount& e, NegationCount& k) {
  // One set of marks serves the whole sentence, so two Korean words can't both claim the same
  // English phrase. It is built only once a listed stem turns up.
  std::optional<PhraseMarks> marks;
  std::optional<bool> change_word;
  for (std::size_t i = 0; i < ko_words.size(); ++i) {
    const auto lexical = internal::korean_lexical_negation(ko_words, i);
    if (!lexical || lexical->syllables != 2) continue;
    // In 변함이 없다 the stem stands in the word before 없다, so the index comes from lexical->word and
    // not from i; the first six bytes drop the particle.
    const std::string_view stem = ko_words[lexical->word].substr(0, 6);
    const auto entry = std::find_if(kLexicalPhrases.begin(), kLexicalPhrases.end(),
                                    [&](const LexicalPhrases& l) { return l.stem == stem; });
    if (entry == kLexicalPhrases.end()) continue;
    if (!marks) marks.emplace(en_words);
    std::string_view phrase;
    for (std::string_view candidate : entry->phrases) {
      if (marks->take(candidate)) {
        phrase = candidate;
        break;
      }
    }
    bool changed = false;
    if (stem == "변함") {
      if (!change_word) {
        change_word = std::any_of(en_words.begin(), en_words.end(), [](std::string_view w) {
          return is_one_of(w, {"change", "changes", "changed", "changing"});
        });
      }
      changed = *change_word;
    }
    // With no matching phrase but a form of "change" in the English, the Korean count moves from
    // implied to explicit. For "It didn't change." against 변함없어요, Korean goes from {0, 1} to {1,
    // 0} and equals the English.
    if (phrase.empty()) {
      if (changed) {  // "did not change" against 변함없다
        take(k.implied, 1);
        ++k.explicit_;
      }
      continue;
    }
    // The phrase's own negatives leave the English count and the Korean implied one goes with
    // them: "without a break" holds one, so "It works without a break." falls from 1 to 0.
    const unsigned u = negation_count_en(phrase).explicit_;
    const unsigned before = e.explicit_;
    take(e.explicit_, u);
    // The Korean implied negation stays when a form of "change" is present and the English had
    // more negatives than the phrase holds. In "It did not change, it stays the same." the match
    // "same" holds 0 of 1, so both "not" and the implied count remain.
    if (!(changed && u < before)) take(k.implied, 1);
  }
}

// Step: -지 말고 against "instead of" / "rather than".
void weigh_instead(const std::vector<std::string_view>& ko_words, std::string_view en, NegationCount& k) {
  // Korean counts 말고 after 지 as a prohibition, while "instead of" adds nothing in English, so only
  // the Korean side is lowered. The smaller of the two numbers is taken, which leaves a 말고 without
  // an English partner counted.
  unsigned pairs = 0;
  for (std::size_t i = 0; i + 1 < ko_words.size(); ++i) {
    if (ko_words[i].ends_with("지") && ko_words[i + 1].size() >= 6 && ko_words[i + 1].starts_with("말고")) ++pairs;
  }
  const auto english = static_cast<unsigned>(internal::count_occurrences(en, "instead of") +
                                             internal::count_occurrences(en, "rather than"));
  take(k.explicit_, std::min(pairs, english));
}

unsigned english_objections(std::string_view en) {
  unsigned objections = 0;
  for (std::string_view clause : split_at(en, [](char32_t c) {
         return c == ',' || c == '.' || c == ':' || c == ';' || c == '!' || c == '?' || c == U'\u2014';
       })) {
    const std::vector<std::string_view> w = apostrophe_words(clause);
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i] == "no" && i + 1 < w.size() && is_one_of(w[i + 1], kObjectionWords)) ++objections;
      // "No one" arrives as two words, so "one" acts as the negator when "no" stands before it,
      // and the window starts after "one".
      const bool negator =
          is_one_of(w[i], {"not", "nor", "never", "noone", "nobody", "cannot", "nothing", "neither", "none"}) ||
          w[i].ends_with("n't") || (w[i] == "one" && i > 0 && w[i - 1] == "no");
      if (!negator) continue;
      for (std::size_t j = i + 1; j <= i + 2 && j < w.size(); ++j) {
        if (is_one_of(w[j], kObjectionVerbs)) {
          ++objections;
          // One negator accounts for at most one objection, matching the single negative it added
          // to the count.
          break;
        }
      }
    }
  }
  return objections;
}

unsigned korean_objections(std::string_view korean) {
  unsigned marked_total = 0;
  for (std::string_view clause : split_at(korean, [](char32_t c) {
         return internal::is_ascii_punct(c) || c == U'。' || c == U'、' || c == U'，' || c == U'…' || c == U'\u2014' ||
                c == U'·';
       })) {
    const std::vector<std::string_view> words = trimmed_words(clause);
    std::optional<internal::KoreanWindows> windows;
    // Flags negations already claimed, so two objection words that reach the same negation count
    // it once.
    std::vector<bool> marked(words.size(), false);
    for (std::size_t a = 0; a < words.size(); ++a) {
      if (words[a].size() < 6 || !internal::starts_with_one_of(words[a], kKoreanObjectionStems)) continue;
      // Built at the first objection word and reused for the rest of the clause. The word list is
      // declared before it and outlives it.
      if (!windows) windows.emplace(words);
      const std::optional<std::size_t> j = windows->first_negation(a);  // 이의 없습니다
      if (j && !marked[*j]) {
        marked[*j] = true;
        ++marked_total;
      }
    }
  }
  return marked_total;
}

// Step: "not ... until" against the Korean -야 (only then).
unsigned until_count(std::string_view en) {
  unsigned until = 0;
  for (std::string_view sentence :
       split_at(en, [](char32_t c) { return c == '!' || c == '.' || c == ';' || c == '?'; })) {
    const unsigned n = negation_count_en(sentence).explicit_;
    if (n == 0) continue;
    unsigned tills = 0;
    for (std::string_view w : apostrophe_words(sentence)) {
      if (w == "till" || w == "until") ++tills;
    }
    // A sentence gives no more than its negatives and no more than its "until" or "till" words.
    // "We can't start until he comes." gives min(1, 1) = 1, and an "until" in a sentence without a
    // negative gives 0.
    until += std::min(n, tills);
  }
  return until;
}

unsigned only_then_count(std::string_view korean) {
  unsigned ya = 0;
  for (std::string_view sentence : split_at(korean, [](char32_t c) {
         return internal::is_ascii_punct(c) || c == U'。' || c == U'…' || c == U'\u2014';
       })) {
    const std::vector<std::string_view> words = trimmed_words(sentence);
    // The ending needs a following word in the same piece, since that word decides between "must"
    // and "only then": 와야 시작할 counts, 와야 해요 doesn't.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      const std::string_view w = words[i];
      const bool ending = (w.size() >= 3 && w.ends_with("야")) || (w.size() >= 6 && w.ends_with("야만"));
      if (!ending) continue;
      const std::string_view next = words[i + 1];
      if (next.size() < 3 || !internal::starts_with_one_of(next, kMustVerbs)) ++ya;  // 해야 한다 is "must"
    }
  }
  return ya;
}

}  // namespace

std::pair<NegationCount, NegationCount> negation_pair_en_ko(std::string_view english, std::string_view korean) {
  // The steps below lower these counts in turn, and each works on what the earlier ones left.
  NegationCount e = negation_count_en(english);
  NegationCount k = negation_count_ko(korean);
  const std::string en = english_lower(english);
  // These words are views into en, which must stay alive and unchanged while they are in use.
  const std::vector<std::string_view> en_words = apostrophe_words(en);
  const std::vector<std::string_view> ko_words = trimmed_words(korean);

  weigh_lexical(ko_words, en_words, e, k);
  weigh_instead(ko_words, en, k);
  // The Korean counter skips an opening 아니 when more words follow, so the English "no" that
  // answers it is dropped too.
  if (!en_words.empty() && en_words[0] == "no" && ko_words.size() >= 2 && ko_words[0] == "아니") take(e.explicit_, 1);

  // Korean objections are taken out only when the English denies one as well; otherwise the Korean
  // negation keeps its weight in the comparison.
  if (const unsigned objections = english_objections(en); objections > 0) {
    take(e.explicit_, objections);
    take(k.explicit_, korean_objections(korean));
  }

  // Capped by the English negatives still left, so one already taken out above isn't moved again.
  // The move touches English alone: {1, 0} becomes {0, 1} for "can't start until" against 와야 시작할.
  const unsigned m = std::min(e.explicit_, std::min(only_then_count(korean), until_count(en)));
  take(e.explicit_, m);
  e.implied += m;
  return {e, k};
}

// Runs the same refinement and swaps the results, so each count comes back in the place of its
// argument and both directions agree.
std::pair<NegationCount, NegationCount> negation_pair_ko_en(std::string_view korean, std::string_view english) {
  auto [e, k] = negation_pair_en_ko(english, korean);
  return {k, e};
}

}  // namespace tavro::translate
