/*
 * Finds people's names in transcript lines with three shared patterns, and reads a name out of a
 * model's JSON answer. The functions that run a pattern first pass their input through
 * internal::valid_text, and the spans they get are byte offsets into that text, not into the
 * caller's line. names_in_text rules out an introduction, cuts the line into words and lets
 * judge_run give a verdict on each run of words: the first address ends the search, while the
 * first mention is kept as a fallback. name_from_reply narrows the answer to one JSON object and
 * passes its name through short_name.
 */
#include "speakers/names.h"

#include <algorithm>

#include "base/json.h"
#include "base/text.h"
#include "base/unicode.h"
#include "speakers/internal/pattern.h"
#include "speakers/internal/text.h"
#include "speakers/internal/word_lists.h"
#include "speakers/name_match.h"

namespace tavro::speakers {
namespace {

using internal::Pattern;
using internal::Span;

// Compared before any trimming or parsing, so an oversized answer costs no more than a length
// check; exactly 65536 bytes still passes.
constexpr std::size_t kReplyMaxBytes = 64 * 1024;

const Pattern& intro_pattern() {
  static const Pattern pattern(
      "\\b(?:I['\u2019]m|I am|[Mm]y name is|[Mm]y name['\u2019]s|[Tt]his is)\\s+([A-Z][a-z]+)"
      "|\\b([A-Z][a-z]+) here\\b");
  return pattern;
}

// The role runs to the first ")" and needs at least one character, so "Laura ()" gives no pair.
const Pattern& role_pattern() {
  static const Pattern pattern("\\b([A-Z][a-z]+(?:[-'][A-Z]?[a-z]+)?)\\s*\\(([^)]+)\\)");
  return pattern;
}

// Apostrophes and hyphens continue a word, so "Laura's" and "Ji-woo" are one word each. Letters
// outside ASCII end it: "Lucía" becomes the two words "Luc" and "a".
const Pattern& word_pattern() {
  static const Pattern pattern("[A-Za-z][A-Za-z'\u2019\\-]*");
  return pattern;
}

// Dashes, colons and semicolons count before a name but not after it (is_after_break): "Right -
// Laura." has a break on both sides, "Laura - look" only at its start.
bool is_before_break(char32_t c) {
  return c == U'.' || c == U'?' || c == U'!' || c == U',' || c == U'-' || c == U'\u2014' || c == U':' || c == U';';
}
bool is_sentence_end(char32_t c) { return c == U'.' || c == U'?' || c == U'!'; }
bool is_after_break(char32_t c) { return c == U',' || c == U'.' || c == U'?' || c == U'!'; }

// The parts are views into `text`, whose owner must outlive them. Blank text gives an empty list.
std::vector<std::string_view> split_space(std::string_view text) {
  std::vector<std::string_view> parts;
  std::string_view rest = base::trim_white_space_start(text);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size()) {
      const auto cp = base::next_code_point(rest, end);
      if (base::is_white_space(cp.value)) break;
      end += cp.size;
    }
    parts.push_back(rest.substr(0, end));
    rest = base::trim_white_space_start(rest.substr(end));
  }
  return parts;
}

// NoMatch also covers a run whose words match but belong to a longer name; Mentioned is the rest
// when no address rule applies.
enum class Verdict { NoMatch, Addressed, Mentioned };

// The run of words [first, first + parts.size()) against one listened-for name.
Verdict judge_run(std::string_view line, const std::vector<Span>& words, std::size_t first,
                  const std::vector<std::string_view>& parts, std::span<const std::string> names, bool second_person) {
  // Needs at least one part and a run that fits in `words`: an empty `parts` with `first` 0 would
  // wrap `last`. names_in_text ensures both before it calls.
  const std::size_t k = parts.size();
  const std::size_t last = first + k - 1;
  for (std::size_t j = 0; j < k; ++j) {
    const std::string_view word = internal::strip_possessive(words[first + j].of(line));
    // A one-word name goes through name_matches, which takes other spellings ("Lara" for "Laura");
    // in a longer name each word must be equal but for ASCII case.
    const bool same = k == 1 ? name_matches(word, parts[0]) : base::iequals_ascii(word, parts[j]);
    if (!same) return Verdict::NoMatch;
  }
  // Part of someone else's longer name: "Laura Smith", "met Mary Laura".
  if (last + 1 < words.size() && only_space_between(line, words[last].end, words[last + 1].begin) &&
      name_like(names, words[last + 1].of(line))) {
    return Verdict::NoMatch;
  }
  if (first > 0 && only_space_between(line, words[first - 1].end, words[first].begin)) {
    // The character before the previous word tells whether that word opens the line or a sentence.
    // If it does, the name test is skipped, so "Thanks" in "Thanks Laura" is not taken for a first
    // name; in "We met Mary Laura today" it is the "t" of "met", and "Mary" is tested.
    const auto before_previous =
        internal::last_char(base::trim_white_space_end(line.substr(0, words[first - 1].begin)));
    if (before_previous && !is_sentence_end(*before_previous) && name_like(names, words[first - 1].of(line))) {
      return Verdict::NoMatch;
    }
  }
  // Must come before the address rules: "Laura's idea works, you see" opens the line and holds
  // "you", which would make it an address below.
  if (internal::ends_possessive(words[last].of(line))) return Verdict::Mentioned;

  const std::string_view before = base::trim_white_space_end(line.substr(0, words[first].begin));
  const bool nothing_before = before.empty();
  const auto before_last = internal::last_char(before);
  // The start of the line counts as a break. It is tested first because `before_last` holds no
  // character then.
  const bool pb = nothing_before || is_before_break(*before_last);
  // A word from the sentence before does not count, so "Thanks. Laura left" is no greeting.
  const bool prev_counted = first > 0 && before_last && !is_sentence_end(*before_last);
  const std::string prev = prev_counted ? internal::lower(words[first - 1].of(line)) : std::string();
  // The greeting list is looked up one word at a time, so "thank you" is put together here from
  // the two words before the name.
  const bool greeting =
      prev_counted && (internal::in_list(internal::kGreetings, prev) ||
                       (prev == "you" && first >= 2 && internal::lower(words[first - 2].of(line)) == "thank"));
  const bool filler = prev_counted && internal::in_list(internal::kFillers, prev);
  const std::string_view after = base::trim_white_space_start(line.substr(words[last].end));
  const auto after_first = internal::first_char(after);
  const bool aa = !after_first || is_after_break(*after_first);
  const bool ae = !after_first || is_sentence_end(*after_first);

  // A greeting is enough whatever follows. A break or filler before the name needs a break or the
  // line's end after it too, as in "What do you think, Laura?".
  if (greeting || ((pb || filler) && aa)) return Verdict::Addressed;
  if (before.ends_with(",") && ae) return Verdict::Addressed;
  // "Are you coming Laura?" is an address, but "Did you ask Laura?" is not, because "ask" is a
  // mention word.
  if (after_first == U'?' && (!prev_counted || !internal::in_list(internal::kMentionWords, prev))) {
    return Verdict::Addressed;
  }
  // With a second-person word anywhere in the line, one weaker sign is enough: "laura can you
  // hear" passes because the name opens the line.
  if (second_person && (filler || after_first == U',' || nothing_before)) return Verdict::Addressed;
  return Verdict::Mentioned;
}

// The first introduced name of a valid line; with `whole`, skipping names the pattern cut short.
std::optional<std::string> first_intro(std::string_view line, bool whole) {
  for (const internal::Match& match : intro_pattern().all(line)) {
    auto span = match.groups.size() > 1 ? match.groups[1] : std::nullopt;
    if (!span && match.groups.size() > 2) span = match.groups[2];
    if (!span) continue;
    const std::string_view name = span->of(line);
    if (internal::in_list(internal::kStopWords, internal::lower(name))) continue;
    // A name that goes on in other letters ("I'm Lucía", "I'm McKay") would be cut short: not this one.
    const auto next = internal::first_char(line.substr(span->end));
    if (whole && next && (base::is_letter(*next) || base::is_mark(*next))) continue;
    return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

// `to` is clamped before the comparison, so a `from` past the end returns true here and never
// reaches substr, which would throw.
bool only_space_between(std::string_view line, std::size_t from, std::size_t to) {
  to = std::min(to, line.size());
  if (from >= to) return true;
  return internal::all_space(line.substr(from, to - from));
}

std::optional<std::string> intro_matches(std::string_view line) {
  return first_intro(internal::valid_text(line), true);
}

bool intro_found(std::string_view line) { return intro_pattern().found(internal::valid_text(line)); }

std::optional<NameCall> names_in_text(std::string_view line_in, std::span<const std::string> names) {
  const std::string line = internal::valid_text(line_in);
  // An introduction of a listened-for name is no call, even when the pattern read only the name's start
  // ("I'm Lucía" read as "Luc" still introduces Lucía).
  if (auto introduced = first_intro(line, false)) {
    for (const std::string& name : names) {
      if (name_matches(*introduced, base::trim_white_space(name))) return std::nullopt;
    }
  }
  std::vector<Span> words;
  for (const internal::Match& match : word_pattern().all(line)) words.push_back(*match.groups[0]);
  const bool second_person = std::any_of(words.begin(), words.end(), [&](const Span& word) {
    return internal::in_list(internal::kSecondPerson, internal::lower(word.of(line)));
  });

  std::optional<NameCall> mention;
  for (const std::string& name : names) {
    const std::string_view trimmed = base::trim_white_space(name);
    if (trimmed.empty()) continue;
    const std::vector<std::string_view> parts = split_space(trimmed);
    // Keeps judge_run inside the word list; a blank name, which has no parts, was skipped above.
    if (parts.size() > words.size()) continue;
    for (std::size_t first = 0; first + parts.size() <= words.size(); ++first) {
      const Verdict verdict = judge_run(line, words, first, parts, names, second_person);
      if (verdict == Verdict::NoMatch) continue;
      const Span said{words[first].begin, words[first + parts.size() - 1].end};
      NameCall call{std::string(trimmed), std::string(said.of(line)), verdict == Verdict::Mentioned};
      if (!call.indirect) return call;
      if (!mention) mention = std::move(call);
    }
  }
  return mention;
}

std::vector<std::pair<std::string, std::string>> name_role_pairs(std::string_view text_in) {
  const std::string text = internal::valid_text(text_in);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const internal::Match& match : role_pattern().all(text)) {
    // Neither group is optional in role_pattern, so a match has both set.
    const std::string name(*match.group(text, 1));
    // Labels are compared with `taken` as exact strings in name_roles_in_text, so a change to this
    // format would stop taken labels from being skipped.
    pairs.emplace_back(name, name + "(" + std::string(base::trim_white_space(*match.group(text, 2))) + ")");
  }
  return pairs;
}

std::string name_roles_in_text(std::string_view spoken, std::string_view text, std::span<const std::string> taken) {
  std::optional<std::pair<std::string, double>> best;
  for (auto& [name, label] : name_role_pairs(text)) {
    if (std::find(taken.begin(), taken.end(), label) != taken.end()) continue;
    const double score = name_similarity(spoken, name);
    if (!best || score > best->second) best = std::pair(std::move(label), score);
  }
  if (best && best->second >= 0.4) return best->first;
  return std::string(spoken);
}

std::optional<std::string> short_name(std::string_view text_in) {
  const std::string text = internal::valid_text(text_in);
  const std::string_view trimmed = base::trim_white_space(text);
  const auto first = internal::first_char(trimmed);
  if (!first || !base::is_letter(*first)) return std::nullopt;
  // Held as code points so that the size, the cap and the cut below count characters: 32 Hangul
  // syllables fit, though they are 96 bytes of UTF-8.
  std::u32string name;
  for (std::size_t at = 0; at < trimmed.size();) {
    const auto cp = base::next_code_point(trimmed, at);
    at += cp.size;
    if (base::is_white_space(cp.value)) {
      // back() is defined here: the first character was checked to be a letter, so one was pushed
      // before any white space comes.
      if (name.back() != U' ') name.push_back(U' ');
      continue;
    }
    const bool allowed = base::is_letter(cp.value) || base::is_mark(cp.value) || cp.value == U'-' ||
                         cp.value == U'\'' || cp.value == U'\u2019' || cp.value == U'.';
    if (!allowed || !cp.valid) return std::nullopt;
    name.push_back(cp.value);
  }
  if (name.size() > kNameMaxChars) {
    // Cut between words when the cap falls inside one and an earlier word ends.
    const std::size_t space = name.rfind(U' ', kNameMaxChars);
    const bool inside_word = name[kNameMaxChars] != U' ';
    // In "Maria de los Angeles Fernandez Garcia" index 32 is the first "a" of "Garcia" and the
    // last space up to there is at 30, so 30 characters stay. A single long word has no such space
    // and is cut at 32.
    name.resize(inside_word && space != std::u32string::npos && space > 0 ? space : kNameMaxChars);
  }
  // Runs after the cut, which can leave a separator at the end. A final full stop goes too: "David
  // Jr." becomes "David Jr".
  while (!name.empty() && (name.back() == U' ' || name.back() == U'-' || name.back() == U'\'' ||
                           name.back() == U'\u2019' || name.back() == U'.')) {
    name.pop_back();
  }
  if (name.empty()) return std::nullopt;
  std::string out;
  for (char32_t c : name) base::append_utf8(out, c);
  return out;
}

// A default ReplyName has the kind Unusable, so each `return {}` below reports that.
ReplyName name_from_reply(std::string_view reply) {
  if (reply.size() > kReplyMaxBytes) return {};
  std::string_view text = base::trim_white_space(reply);
  while (text.starts_with('`')) text.remove_prefix(1);
  while (text.ends_with('`')) text.remove_suffix(1);
  text = base::trim_white_space(text);
  while (text.starts_with("json")) text.remove_prefix(4);
  text = base::trim_white_space(text);

  const std::size_t open = text.find('{');
  const std::size_t close = text.rfind('}');
  // In "} {" both braces exist but the last "}" comes first; the unsigned length below would wrap.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
  // Talk around one object is cut off, but with two objects the text between them stays in and the
  // parse fails.
  auto doc = base::parse_json(text.substr(open, close - open + 1));
  if (!doc || !doc->is_object()) return {};
  const auto found = doc->find("name");
  if (found == doc->end()) return {};
  if (found->is_null()) return {ReplyName::Kind::NoName, {}};
  if (!found->is_string()) return {};
  const std::string value = found->get<std::string>();
  const std::string_view trimmed = base::trim_white_space(value);
  if (trimmed.empty() || internal::in_list(internal::kStopWords, internal::lower(trimmed))) {
    return {ReplyName::Kind::NoName, {}};
  }
  auto name = short_name(trimmed);
  if (!name) return {};
  return {ReplyName::Kind::Name, std::move(*name)};
}

}  // namespace tavro::speakers
