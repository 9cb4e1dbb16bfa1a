/*
 * Finds likely terms in two sweeps over the same text: white-space pieces are tried as written
 * numbers by number_term, then the tokens are walked for acronyms, product-style words and
 * capitalised phrases. Both sweeps feed one Candidates collection, which drops repeats and
 * enforces the limit. A last pass over the kept entries decides which single names are also found
 * by sound. Nothing is kept between calls except the set of common words, which is built once.
 */
#include "translate/glossary/term_candidates.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/glossary_chars.h"
#include "translate/text/word_forms.h"

namespace tavro::translate {
namespace {

using internal::is_one_of;

// Words of meeting material that are capitalised as headings or sentence openers, not as terms.
constexpr auto kCommonWords = std::to_array<std::string_view>(
    {"a",          "about",     "after",    "agenda",    "all",       "also",         "an",         "and",
     "any",        "are",       "as",       "at",        "be",        "before",       "best",       "but",
     "by",         "can",       "could",    "dear",      "do",        "does",         "each",       "for",
     "from",       "good",      "great",    "have",      "he",        "hello",        "her",        "here",
     "hi",         "his",       "how",      "i",         "if",        "in",           "is",         "it",
     "its",        "just",      "let",      "let's",     "many",      "may",          "more",       "most",
     "my",         "new",       "next",     "no",        "not",       "note",         "notes",      "now",
     "of",         "on",        "once",     "or",        "our",       "please",       "regards",    "she",
     "should",     "since",     "so",       "some",      "subject",   "thank",        "thanks",     "that",
     "the",        "their",     "then",     "there",     "these",     "they",         "this",       "those",
     "to",         "today",     "tomorrow", "we",        "we'll",     "we're",        "what",       "when",
     "where",      "which",     "while",    "who",       "why",       "will",         "with",       "would",
     "yes",        "you",       "your",     "monday",    "tuesday",   "wednesday",    "thursday",   "friday",
     "saturday",   "sunday",    "january",  "february",  "march",     "april",        "june",       "july",
     "august",     "september", "october",  "november",  "december",  "mon",          "tue",        "wed",
     "thu",        "fri",       "action",   "actions",   "appendix",  "attendees",    "background", "budget",
     "contact",    "cost",      "costs",    "date",      "decision",  "decisions",    "discussion", "due",
     "everyone",   "feedback",  "follow",   "goal",      "goals",     "introduction", "issue",      "issues",
     "item",       "items",     "key",      "location",  "milestone", "milestones",   "objective",  "objectives",
     "open",       "other",     "overview", "owner",     "owners",    "plan",         "plans",      "priority",
     "priorities", "project",   "question", "questions", "recap",     "result",       "results",    "review",
     "risk",       "risks",     "roadmap",  "scope",     "status",    "step",         "steps",      "summary",
     "team",       "time",      "timeline", "topic",     "topics",    "total",        "update",     "updates",
     "welcome"});
// std::to_array takes its size from the list, so adding or removing a word fails to compile until
// this number is changed with it.
static_assert(kCommonWords.size() == 185);

// Short words of mail and meeting headers that look like acronyms.
constexpr auto kShortWords =
    std::to_array<std::string_view>({"OK", "AM", "PM", "RE", "FW", "CC", "PS", "FYI", "FWD", "TBD", "ASAP"});

// Small words that may stand inside a name ("Bank of America", "Ludwig van Beethoven").
constexpr auto kConnectors = std::to_array<std::string_view>({"&", "of", "de", "da", "la", "van", "von"});

// Strings rather than characters, since in UTF-8 the pound sign takes two bytes and the euro sign
// three.
constexpr auto kCurrencySigns = std::to_array<std::string_view>({"$", "\u00A3", "\u20AC"});

// Built on the first call; C++ makes the initialisation of a local static thread-safe, so callers
// need no lock.
const internal::SortedWordSet& common_words() {
  static const internal::SortedWordSet set(kCommonWords);
  return set;
}

// Looked up in lower case, so entries of kCommonWords must be lower case to have an effect.
bool is_common(const TextToken& token) { return common_words().contains(token.lower); }
// Compared as written, unlike is_common: "RE" is held back, "Re" is not.
bool is_short_word(const TextToken& token) { return is_one_of(token.text, kShortWords); }

bool has_ascii_digit(std::string_view text) {
  for (char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

// Also true for an empty text or bare separators; number_term therefore asks for a digit first.
bool only_number_chars(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == ',' || c == '.')) return false;
  }
  return true;
}

// An acronym, a word with letters and digits ("H100", "5G") or with an upper-case letter after its first
// character and some lower-case letter ("iPhone", "YouTube"). Only letters that have a case count: Hangul,
// kana and Han have none, and a Korean, Japanese or Chinese word ("회의", "3시에", "3月") is no product name.
bool is_special(std::string_view text) {
  bool upper = false, inner_upper = false, lower = false, digit = false;
  bool first = true;
  for (const internal::Char& c : internal::chars(text)) {
    if (internal::is_upper_letter(c.cp)) {
      upper = true;
      if (!first) inner_upper = true;
    }
    if (internal::is_lower_letter(c.cp)) lower = true;
    if (base::is_ascii_digit(c.cp)) digit = true;
    first = false;
  }
  // Needs a cased capital before is_acronym is asked, which keeps words of scripts without case
  // out.
  if (upper && is_acronym(text)) return true;
  // "5G" passes by capital and digit, "iPhone" by its inner capital and lower-case letters;
  // "Apple" fails, as its one capital comes first and it has no digit.
  return ((upper || lower) && digit) || (inner_upper && lower);
}

// May continue a capitalised phrase.
bool continues_phrase(const TextToken& token) {
  // Common words are not excluded: "Team" cannot open a phrase, but it may extend one, as in "GPU
  // Cloud Team".
  return internal::starts_upper(token.text) && !token.sentence_start && !token.after_break && token.text != "I";
}

// The pieces are views into `text` and are valid only as long as its bytes are. `from` is the byte
// offset where the current piece began.
std::vector<std::string_view> white_space_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  bool in_piece = false;
  for (const internal::Char& c : internal::chars(text)) {
    if (base::is_white_space(c.cp)) {
      if (in_piece) pieces.push_back(text.substr(from, c.at - from));
      in_piece = false;
    } else if (!in_piece) {
      in_piece = true;
      from = c.at;
    }
  }
  // The last piece has no white space after it to close it in the loop.
  if (in_piece) pieces.push_back(text.substr(from));
  return pieces;
}

// Keeps entries in the order they were added. Two sources that differ only in case count as one,
// and the first keeps its spelling and marks: "OPENAI" after "OpenAI" is dropped.
class Candidates {
 public:
  void add(GlossaryEntry entry) {
    // Checked before the insert, so `seen_` holds just the sources of kept entries and stops
    // growing at the limit.
    if (entries_.size() >= kMaxCandidates) return;
    if (!seen_.insert(base::to_lower(entry.source)).second) return;
    entries_.push_back(std::move(entry));
  }
  // Moves the entries out while `seen_` stays filled, so the collection is spent afterwards; the
  // && makes the caller say so with std::move.
  std::vector<GlossaryEntry> take() && { return std::move(entries_); }

 private:
  std::vector<GlossaryEntry> entries_;
  std::set<std::string> seen_;
};

}  // namespace

// Peels the word from both ends: punctuation, currency signs, "%" and one magnitude letter. What
// is left must be digits, commas and dots. `source` keeps the signs, while the peeled forms become
// variants.
std::optional<GlossaryEntry> number_term(std::string_view word) {
  constexpr std::string_view kTrimmed = "(),.:;";
  const std::size_t begin = word.find_first_not_of(kTrimmed);
  if (begin == std::string_view::npos) return std::nullopt;
  // For "(30%)." the first kept byte is 1 and the last is 3, giving the length 3 + 1 - 1 = 3 and
  // the source "30%". The second search cannot fail, as the first found a character to keep.
  const std::string_view source = word.substr(begin, word.find_last_not_of(kTrimmed) + 1 - begin);
  if (!has_ascii_digit(source)) return std::nullopt;

  std::string_view rest = source;
  bool currency = false;
  // Starts over after each sign removed, so repeated or mixed signs all go: "$$40" leaves "40".
  for (bool more = true; more;) {
    more = false;
    for (std::string_view sign : kCurrencySigns) {
      if (rest.starts_with(sign)) {
        rest.remove_prefix(sign.size());
        currency = more = true;
      }
    }
  }
  const bool percent = rest.ends_with('%');
  while (rest.ends_with('%')) rest.remove_suffix(1);
  if (rest.empty()) return std::nullopt;
  const std::string_view plain = rest;  // without currency signs and "%"
  char suffix = 0;
  if (const char last = rest.back();
      last == 'k' || last == 'K' || last == 'm' || last == 'M' || last == 'b' || last == 'B') {
    // Setting bit 0x20 lowers an ASCII letter, and `last` is one of six such letters here.
    suffix = static_cast<char>(last | 0x20);
    rest.remove_suffix(1);
    if (rest.empty()) return std::nullopt;
  }
  // Turns away "H100" for its letter and "12:30" for its colon.
  if (!only_number_chars(rest)) return std::nullopt;
  // One sign of an amount is enough to pass: "300" has none, "2,000" has a separator and "1500"
  // has a fourth digit.
  if (!currency && !percent && suffix == 0 && rest.find_first_of(",.") == std::string_view::npos && rest.size() <= 3) {
    return std::nullopt;  // a plain small number
  }
  if (!currency && rest.size() == 4 && (rest.starts_with("19") || rest.starts_with("20"))) {
    return std::nullopt;  // a year
  }

  std::string digits;
  for (char c : rest) {
    if (c != ',') digits.push_back(c);
  }
  std::string spoken = digits;
  if (suffix == 'k') spoken += " thousand";
  if (suffix == 'm') spoken += " million";
  if (suffix == 'b') spoken += " billion";
  if (percent) spoken += " percent";

  GlossaryEntry entry = term_new(source, "");
  // Skips forms that add nothing. For "1500" the plain, digit and spoken forms all equal the
  // source, so the entry has no variants.
  const auto add = [&](std::string_view form) {
    if (form.empty() || form == source) return;
    if (std::find(entry.variants.begin(), entry.variants.end(), form) != entry.variants.end()) return;
    entry.variants.emplace_back(form);
  };
  add(plain);
  // With a suffix the bare digits would be a different amount: "€5m" gets "5m" and "5 million",
  // but not "5".
  if (suffix == 0) add(digits);
  add(spoken);
  return entry;
}

std::set<std::string> capitalised_words(std::span<const TextToken> tokens) {
  std::set<std::string> words;
  for (const TextToken& token : tokens) {
    if (!token.sentence_start && internal::starts_upper(token.text)) words.insert(token.lower);
  }
  return words;
}

std::vector<GlossaryEntry> term_candidates(std::string_view text) {
  const std::vector<TextToken> tokens = text_tokens(text);
  // Collected over the whole text before the walk, because a word that opens a sentence is judged
  // by how it is written elsewhere, possibly further on.
  const std::set<std::string> capitalised = capitalised_words(tokens);
  Candidates found;
  // Numbers go in first, so they precede words wherever they stand in the text and are the first
  // to use up the limit.
  for (std::string_view piece : white_space_pieces(text)) {
    if (auto entry = number_term(piece)) found.add(std::move(*entry));
  }

  for (std::size_t i = 0; i < tokens.size();) {
    const TextToken& token = tokens[i];
    // Numbers were handled above. Without this, a token such as "5m" would pass is_special, having
    // a letter and a digit, and be added as a word.
    if (only_number_chars(token.text) || number_term(token.text)) {
      ++i;
      continue;
    }
    const bool heads = internal::starts_upper(token.text);
    if (is_special(token.text) && !is_common(token) && !is_short_word(token)) {
      // Left as the head of a phrase when a capitalised word follows ("GPU Cloud Team"). A head must itself
      // start with an upper-case letter: "iPhone" before "Pro" is a term of its own.
      const bool phrase_follows = i + 1 < tokens.size() && !tokens[i + 1].sentence_start &&
                                  !tokens[i + 1].after_break && internal::starts_upper(tokens[i + 1].text) &&
                                  !is_acronym(tokens[i + 1].text);
      // A capitalised special word with a phrase behind it falls through to the phrase code below
      // without moving `i`. An acronym as the next word does not count as such a phrase, so two
      // acronyms in a row become separate terms.
      if (!(phrase_follows && heads)) {
        found.add(term_new(token.text, ""));
        ++i;
        continue;
      }
    }
    // Passes over this one token, so a phrase may still start at the next: "Dear Mary" gives
    // "Mary".
    if (!heads || is_common(token) || is_short_word(token) || token.text == "I") {
      ++i;
      continue;
    }
    // `end` is one past the last token of the phrase.
    std::size_t end = i + 1;
    while (end < tokens.size()) {
      if (continues_phrase(tokens[end])) {
        ++end;
      } else if (is_one_of(tokens[end].lower, kConnectors) && end + 1 < tokens.size() &&
                 continues_phrase(tokens[end + 1])) {
        // A connector is taken together with the capitalised word after it, so no phrase ends in
        // one: "Bank of America" grows from one token to three, while "the Bank of" stays "Bank".
        end += 2;
      } else {
        break;
      }
    }
    // Joined from the tokens with single spaces, so the white space between words in the text does
    // not make two sources of one phrase.
    std::string source = token.text;
    for (std::size_t j = i + 1; j < end; ++j) source += " " + tokens[j].text;
    GlossaryEntry entry = term_new(source, "");
    if (end == i + 1) {
      // A capital at a sentence start proves little, so such a word counts as a name only if it is
      // also capitalised inside a sentence. "Bora came, and later Bora left" qualifies; "Apple
      // said so. Then apple pie." does not and gets `exact_case`.
      const bool inside = !token.sentence_start || capitalised.contains(token.lower);
      if (!inside) entry.exact_case = true;
      if (inside && is_name_word(token.text)) entry.name = NameFlags{};
    }
    found.add(std::move(entry));
    // Continues after the phrase, so "Electronics" in "Samsung Electronics" is not offered again
    // by itself.
    i = end;
  }

  // Sound matching is handed out after repeats and overflow are gone, so dropped entries use up
  // none of the kSoundCandidates places. Names past that number keep the plain NameFlags they were
  // given above.
  std::vector<GlossaryEntry> entries = std::move(found).take();
  std::size_t by_sound = 0;
  for (GlossaryEntry& entry : entries) {
    if (!entry.name || by_sound == kSoundCandidates) continue;
    entry.name = NameFlags{.by_sound = true};
    ++by_sound;
  }
  return entries;
}

}  // namespace tavro::translate
