// English negation: negative words and -n't, less the tag questions (", isn't it?"), which only ask;
// "unless" is implied.
#include <array>

#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/text/check_words.h"
#include "translate/text/negation/negation.h"

namespace tavro::translate {
namespace {

constexpr auto kNegativeWords = std::to_array<std::string_view>({
    "no",
    "not",
    "nor",
    "none",
    "never",
    "noone",
    "nobody",
    "cannot",
    "nothing",
    "neither",
    "nowhere",
    "without",
});

constexpr auto kTagSubjects = std::to_array<std::string_view>({
    "i",
    "we",
    "he",
    "it",
    "you",
    "she",
    "they",
    "that",
    "this",
    "there",
});

// The first word must end in n't, the second must be a listed subject, and only white space may
// stand before the question mark. "isn't it ?" passes, while "can we?" fails at its verb, so "We
// can't, can we?" keeps its negation.
bool is_tag_question(std::string_view piece) {
  const LeadingWord verb = leading_word(piece);
  if (!verb.word.ends_with("n't")) return false;
  const LeadingWord subject = leading_word(verb.rest);
  return internal::is_one_of(subject.word, kTagSubjects) && base::trim_white_space_start(subject.rest).starts_with("?");
}

}  // namespace

NegationCount negation_count_en(std::string_view text) {
  const std::string t = english_lower(text);
  unsigned negatives = 0;
  for (std::string_view w : apostrophe_words(t)) {
    if (internal::is_one_of(w, kNegativeWords) || (w.size() >= 3 && w.ends_with("n't"))) ++negatives;
  }
  unsigned tags = 0;
  const std::string_view all(t);
  // A piece runs from one comma to the next or to the end of the text, so words before the first
  // comma can't form a tag.
  for (std::size_t comma = all.find(','); comma != std::string_view::npos;) {
    const std::size_t next = all.find(',', comma + 1);
    const std::string_view piece =
        all.substr(comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1);
    if (is_tag_question(piece)) ++tags;
    comma = next;
  }
  unsigned unless = 0;
  for (std::string_view w : alnum_words(t)) {
    if (w == "unless") ++unless;
  }
  // A tag's n't word was already counted as a negative, so it moves from explicit to implied: "It
  // works, doesn't it?" has one negative and one tag and gives {0, 1}.
  return {negatives > tags ? negatives - tags : 0, unless + tags};
}

}  // namespace tavro::translate
