/*
 * Decides by text matching whether a line makes a named person the doer, or has its speaker take a
 * task on. The Korean test reads what follows the name, the English one what precedes it:
 * owner_named_en collects whole-word hits and owner_named_positions judges them. Both go on past a
 * rejected occurrence, so one good mention is enough. The English byte positions belong to the
 * straightened, lower-cased copy, not to the caller's text.
 */
#include "translate/text/owners.h"

#include <vector>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/spaces.h"
#include "translate/text/check_words.h"

namespace tavro::translate {
namespace {

// Compared with a whole lower-cased word, so each inflected form needs its own lower-case entry:
// "ask" does not cover "asked".
constexpr std::string_view kRequestVerbs[] = {
    "ask",  "asks", "asked", "asking", "tell",    "tells",  "told",    "telling", "have",  "has",  "had",  "get",
    "gets", "let",  "lets",  "remind", "reminds", "invite", "invites", "ping",    "email", "call", "cc",   "with",
    "from", "to",   "for",   "by",     "about",   "thank",  "thanks",  "than",    "like",  "send", "sends"};

bool is_owner_word_char(char32_t cp) { return cp == '\'' || base::is_letter_or_digit(cp); }

// What a Korean name is followed by: true when the name is the doer, false when the occurrence is skipped.
bool korean_doer_after(std::string_view after) {
  // Each honorific is one syllable of three UTF-8 bytes, hence the 3. "씨가 보낼게요" becomes "가 보낼게요",
  // which the next loop accepts.
  if (after.starts_with("씨") || after.starts_with("님")) after.remove_prefix(3);
  if (after.empty()) return true;
  // Must run before the next list: 께 there is a prefix of 께서 here and would reject it. Only the
  // start is compared, so "는요" passes through 는.
  for (std::string_view particle : {"께서", "가", "이", "는", "은", "도", "만"}) {
    if (after.starts_with(particle)) return true;
  }
  for (std::string_view particle : {"에게", "한테", "더러", "보고", "을", "를", "랑", "하고", "과", "와", "께"}) {
    if (after.starts_with(particle)) return false;
  }
  return !base::is_letter_or_digit(internal::first_char(after).cp);
}

}  // namespace

// A curly mark takes three bytes and "'" one, so offsets in the result do not fit the input.
std::string straighten_apostrophes(std::string_view text) {
  std::string out(text);
  internal::replace_all(out, "\u2018", "'");
  internal::replace_all(out, "\u2019", "'");
  return out;
}

bool owner_named_ko(std::string_view text, std::string_view name) {
  const std::string_view n = base::trim_white_space(name);
  if (n.empty()) return false;
  for (std::size_t at = text.find(n); at != std::string_view::npos; at = text.find(n, at + n.size())) {
    if (at > 0 && base::is_letter_or_digit(internal::last_char(text.substr(0, at)).cp)) continue;
    if (korean_doer_after(base::trim_white_space_start(text.substr(at + n.size())))) return true;
  }
  return false;
}

bool owner_named_positions(std::string_view t, std::span<const std::size_t> positions) {
  for (std::size_t position : positions) {
    const std::string_view before = base::trim_white_space_end(t.substr(0, std::min(position, t.size())));
    if (before.empty()) return true;
    const char32_t last = internal::last_char(before).cp;
    if (last == ',' || last == '.' || last == ':' || last == ';' || last == '!' || last == '?' || last == '-') {
      return true;
    }
    // The last word: the run of letters, digits and "'" at the very end.
    std::size_t start = before.size();
    while (start > 0) {
      const internal::Char c = internal::last_char(before.substr(0, start));
      if (!is_owner_word_char(c.cp)) break;
      start = c.at;
    }
    // After a quotation mark the run is empty, equals no listed word, and the name counts as the
    // doer.
    if (!internal::is_one_of(before.substr(start), kRequestVerbs)) return true;
  }
  return false;
}

bool owner_named_en(std::string_view text, std::string_view name) {
  const std::string t = base::to_lower(straighten_apostrophes(text));
  const std::string n = base::to_lower(straighten_apostrophes(base::trim_white_space(name)));
  if (n.empty()) return false;
  std::vector<std::size_t> positions;
  for (std::size_t at = t.find(n); at != std::string::npos;) {
    const bool open_before =
        at == 0 || !base::is_letter_or_digit(internal::last_char(std::string_view(t).substr(0, at)).cp);
    const std::size_t end = at + n.size();
    const bool open_after = end >= t.size() || !base::is_letter_or_digit(base::next_code_point(t, end).value);
    if (open_before && open_after) positions.push_back(at);
    // Steps one character, not the length of the name: "an an" in "an an an" is found at 0 and at
    // 3.
    at = t.find(n, at + base::next_code_point(t, at).size);  // occurrences may overlap
  }
  return owner_named_positions(t, positions);
}

// No word boundary is checked, since Japanese and Chinese put no spaces between words. The empty
// check matters because find would place an empty name at 0 and report a match.
bool owner_named_plain(std::string_view text, std::string_view name) {
  const std::string n = base::to_lower(base::trim_white_space(name));
  if (n.empty()) return false;
  return base::to_lower(text).find(n) != std::string::npos;
}

bool owner_is_speaker_ko(std::string_view text) {
  const std::string_view t = base::trim_white_space(text);
  if (internal::contains_one_of(t, {"제가", "저는", "저도", "내가", "게요", "겠습니다", "할게", "겠어요"})) return true;
  // Tested at the start only: 네 also turns up inside other phrases, as in "민수네 팀".
  return internal::starts_with_one_of(t, {"네", "예", "알겠", "그럴게", "물론"});
}

bool owner_is_speaker_en(std::string_view text) {
  const std::string t = base::to_lower(straighten_apostrophes(text));
  const std::vector<std::string_view> words = apostrophe_words(t);
  for (std::string_view word : words) {
    if (internal::is_one_of(word, {"i", "me", "my", "i'm", "i'd", "i'll", "i've", "myself"})) return true;
  }
  // The empty test must come first, as front() on an empty vector is undefined.
  return !words.empty() && internal::is_one_of(words.front(), {"ok", "yes", "yep", "sure", "okay", "yeah", "will",
                                                               "happy", "certainly", "absolutely"});
}

}  // namespace tavro::translate
