/*
 * Cuts out of a translation the parenthesised groups that only repeat the source line. gloss walks
 * the translation from left to right, moves judged text into an output string and asks removable
 * about one group at a time. removable works from a GlossSource, the words, folded text and
 * numbers of the source, built once before the walk. Each group is judged against the text kept so
 * far plus everything behind it, so an earlier removal can decide whether a later group stays.
 * Calls share no state.
 */
#include "translate/checks/gloss.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "base/text.h"
#include "base/unicode.h"
#include "numguard/lang/en_target.h"
#include "translate/checks/remark.h"
#include "translate/internal/chars.h"
#include "translate/internal/spaces.h"
#include "translate/text/words.h"

namespace tavro::translate {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Past ASCII the first letter is ª at 0xAA, so the bound spares lower code points the Unicode
// query; has_digit does the same from ² at 0xB2.
bool has_letter(std::string_view word) {
  for (std::size_t at = 0; at < word.size();) {
    const base::CodePoint c = base::next_code_point(word, at);
    if (base::is_ascii_letter(c.value) || (c.value >= 0xAA && base::is_alphabetic(c.value))) return true;
    at += c.size;
  }
  return false;
}

bool has_digit(std::string_view word) {
  for (std::size_t at = 0; at < word.size();) {
    const base::CodePoint c = base::next_code_point(word, at);
    if (base::is_ascii_digit(c.value) || (c.value >= 0xB2 && base::is_number(c.value))) return true;
    at += c.size;
  }
  return false;
}

bool contains_value(const std::vector<double>& values, double value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Digits read as one decimal number (correctly rounded); a run too long for a double is no number: NaN,
// which equals nothing.
double digits_value(std::string_view digits) {
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nan("");
  return value;
}

struct Paren {
  std::size_t at = std::string_view::npos;
  std::size_t size = 0;
};

// Picks whichever form comes first and reports its byte length, because "(" takes one byte and the
// full-width form three, and the caller must step over exactly that many.
Paren find_paren(std::string_view text, std::size_t from, std::string_view ascii, std::string_view wide) {
  const std::size_t a = text.find(ascii, from);
  const std::size_t w = text.find(wide, from);
  if (a == std::string_view::npos && w == std::string_view::npos) return {};
  if (w == std::string_view::npos || (a != std::string_view::npos && a < w)) return {a, ascii.size()};
  return {w, wide.size()};
}

// The group ends with the last two words of an unfinished source line, every word up to them backed.
bool echoes_source_end(const GlossSource& source, const std::vector<std::string>& inner) {
  // The size checks keep size() - 2 from wrapping. For source "we moved it" and group "moved it
  // later", i = 2 matches the last two source words and "later" is never examined.
  if (source.ends_sentence || source.words.size() < 2 || inner.size() < 2) return false;
  const std::string& second_last = source.words[source.words.size() - 2];
  const std::string& last = source.words.back();
  for (std::size_t i = 2; i <= inner.size(); ++i) {
    if (inner[i - 2] != second_last || inner[i - 1] != last) continue;
    bool backed = true;
    for (std::size_t k = 0; k < i && backed; ++k) backed = source_backed(source, inner[k]);
    if (backed) return true;
  }
  return false;
}

bool starts_a_source_word(const GlossSource& source, std::string_view word) {
  return std::any_of(source.words.begin(), source.words.end(),
                     [&](const std::string& w) { return w.size() >= word.size() && w.starts_with(word); });
}

bool removable(const GlossSource& source, std::string_view source_text, std::string_view group,
               const std::vector<std::string>& inner, const std::string& rest) {
  // none_of is also true for an empty list, so "( )" stays just as "(3)" does.
  if (std::none_of(inner.begin(), inner.end(), [](const std::string& w) { return has_letter(w); })) return false;
  if (!echoes_source_end(source, inner)) {
    for (std::size_t i = 0; i < inner.size(); ++i) {
      if (source_backed(source, inner[i])) continue;
      // Only the last word may be a fragment, such as "road" for "roadmap". One byte is not
      // enough, since a single letter begins too many words to prove anything.
      const bool cut_off_last = i + 1 == inner.size() && inner[i].size() > 1 && !source.words.empty() &&
                                starts_a_source_word(source, inner[i]);
      if (!cut_off_last) return false;
    }
  }
  // A parenthesis the speaker's own text had stays.
  if (source_text.find(base::trim_white_space(group)) != std::string_view::npos) return false;
  std::optional<std::vector<double>> rest_numbers;
  // Removing the group must not lose a number. "3rd" does not occur in "3분기", but its value 3 is
  // among the digits there, so the group may go. A word with digits that is no plain ordinal has
  // to occur literally.
  for (const std::string& word : inner) {
    if (!has_digit(word)) continue;
    if (rest.find(word) != std::string::npos) continue;
    const std::optional<double> ordinal = ordinal_value(word);
    if (!rest_numbers) rest_numbers = digit_numbers(rest);
    if (!ordinal || !contains_value(*rest_numbers, *ordinal)) return false;
  }
  return true;
}

}  // namespace

std::optional<double> ordinal_value(std::string_view word) {
  if (word.size() >= 2) {
    const std::string_view end = word.substr(word.size() - 2);
    if (end == "st" || end == "nd" || end == "rd" || end == "th") word.remove_suffix(2);
  }
  if (word.empty()) return std::nullopt;
  // Checked before parsing because std::from_chars would also accept "-3", "1.5" or "1e5".
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const double value = digits_value(word);
  if (std::isnan(value)) return std::nullopt;
  return value;
}

std::vector<double> digit_numbers(std::string_view text) {
  std::vector<double> out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Each run yields an entry, even one too long for a double, whose NaN matches no ordinal.
    // "1,000" gives 1 and 0.
    out.push_back(digits_value(text.substr(i, end - i)));
    i = end;
  }
  return out;
}

GlossSource gloss_source(std::string_view source) {
  GlossSource s;
  s.words = lower_words(source);
  s.folded = base::to_lower(source);
  s.numbers = numguard::english_numbers(source);
  const std::string_view trimmed = base::trim_white_space_end(source);
  for (std::string_view end : {".", "?", "!", "\u3002", "\uFF01", "\uFF1F"}) {
    if (trimmed.ends_with(end)) s.ends_sentence = true;
  }
  return s;
}

bool source_backed(const GlossSource& source, std::string_view word) {
  if (std::find(source.words.begin(), source.words.end(), word) != source.words.end()) return true;
  // Particles are attached to Korean nouns, so "서울" must be found inside "서울역에서". ASCII words skip
  // this test, or "ite" would pass because of "item".
  if (!is_ascii(word) && source.folded.find(word) != std::string::npos) return true;
  const std::optional<double> ordinal = ordinal_value(word);
  return ordinal && contains_value(source.numbers, *ordinal);
}

std::optional<std::string> gloss(std::string_view source_text, std::string_view translation) {
  if (translation.find('(') == std::string_view::npos && translation.find("\uFF08") == std::string_view::npos) {
    return std::nullopt;
  }
  const GlossSource source = gloss_source(source_text);
  std::string out;
  bool changed = false;
  std::string_view remaining = translation;
  while (true) {
    const Paren open = find_paren(remaining, 0, "(", "\uFF08");
    if (open.at == std::string_view::npos) break;
    // Nesting is ignored: in "x (a (b) c)" the group is "(a (b)" and " c)" remains. Without a
    // closing form the group takes the rest of the text and the loop ends.
    const Paren close = find_paren(remaining, open.at + open.size, ")", "\uFF09");
    const std::size_t content_end = close.at == std::string_view::npos ? remaining.size() : close.at;
    const std::size_t group_end = close.at == std::string_view::npos ? remaining.size() : close.at + close.size;
    const std::string_view before = remaining.substr(0, open.at);
    const std::string_view group = remaining.substr(open.at, group_end - open.at);
    const std::string_view after = remaining.substr(group_end);
    const std::vector<std::string> inner =
        lower_words(remaining.substr(open.at + open.size, content_end - open.at - open.size));
    // out lacks the groups already removed, while after still holds those to come. With source
    // "the 3rd", "x (3rd) (3rd)" loses the first group because the second states the number, and
    // the second then stays.
    std::string rest = out;
    rest += before;
    rest += after;
    if (removable(source, source_text, group, inner, rest)) {
      out += base::trim_white_space_end(before);
      changed = true;
    } else {
      out += before;
      out += group;
    }
    remaining = after;
  }
  if (!changed) return std::nullopt;
  out += remaining;
  const std::string_view trimmed = base::trim_white_space(out);
  // A translation that was nothing but the group is reported as unchanged, so gloss_or_keep
  // returns it whole instead of an empty line.
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::string gloss_or_keep(std::string_view source, std::string_view translation) {
  std::optional<std::string> glossed = gloss(source, translation);
  return glossed ? std::move(*glossed) : std::string(translation);
}

// Remarks go first, so a number found only in a stripped remark cannot count as stated elsewhere
// when a group is judged.
std::string remark_then_gloss(std::string_view source, std::string_view translation) {
  return gloss_or_keep(source, strip_remarks(source, translation));
}

}  // namespace tavro::translate
