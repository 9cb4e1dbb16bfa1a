/*
 * Matches a recognized line against fixed lists of short replies. aside_check takes the primary
 * subtag of the language and picks both the list and the matcher: whole-line character comparison
 * for Japanese and Chinese, word by word for the others. Both matchers try the text as written and
 * then with repeated characters dropped, so drawn-out spellings need no entries of their own.
 */
#include "translate/checks/aside.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

// Entries are compared with the output of aside_word_split, so they have to be lower case, free of
// marks at their ends and written with "'" rather than the curly apostrophe. mh-hm can match
// because inner dashes stay.
constexpr std::string_view kAsideEn[] = {
    "yeah",   "yes", "yep", "yup", "ya",      "okay",    "ok",      "k",    "right", "sure",   "mhm", "mh-hm", "m-hm",
    "uh-huh", "oh",  "ah",  "aha", "alright", "exactly", "totally", "true", "cool",  "gotcha", "wow", "nice"};
// Two words each, in order: (i see), (got it) ...
constexpr std::string_view kAsidePairsEn[] = {"i",     "see", "got",    "it",    "all",   "right",  "that's",
                                              "right", "of",  "course", "makes", "sense", "sounds", "good"};
constexpr std::string_view kAsideKo[] = {
    "네",       "예",     "응",     "어",       "아",       "오",       "넵",      "넹",         "음",
    "그렇죠",   "그쵸",   "그죠",   "그렇지",   "그렇네요", "맞아요",   "맞아",    "맞죠",       "맞습니다",
    "맞네요",   "그래요", "그래",   "그럼요",   "물론이죠", "아하",     "오케이",  "알겠습니다", "알겠어요",
    "알았어요", "알았어", "좋아요", "좋습니다", "좋네요",   "그렇군요", "그러네요"};
constexpr std::string_view kAsideEs[] = {"sí",     "si",          "vale", "claro", "ajá",      "aja",    "ok", "okay",
                                         "exacto", "exactamente", "ya",   "bien",  "perfecto", "cierto", "eso"};
constexpr std::string_view kAsideFr[] = {"oui", "ouais", "d'accord", "ok",         "okay",      "voilà",   "exactement",
                                         "ah",  "oh",    "bon",      "absolument", "carrément", "parfait", "mhm"};
constexpr std::string_view kAsideDe[] = {"ja",  "genau", "okay", "ok", "stimmt", "richtig", "klar",      "mhm",
                                         "aha", "achso", "ach",  "so", "gut",    "super",   "natürlich", "jawohl"};
// Compared with the letters and digits of the whole line run together, so an entry holding a space
// or punctuation could not match.
constexpr std::string_view kAsideJa[] = {
    "はい",       "ええ",     "うん", "ああ",         "そう",   "そうですね", "そうです", "そうですか", "なるほど",
    "なるほどね", "了解です", "了解", "わかりました", "確かに", "ですね",     "ほんとに", "へえ"};
constexpr std::string_view kAsideZh[] = {"嗯",     "对",   "是", "是的", "好",   "好的", "好吧", "哦",   "噢",  "明白",
                                         "明白了", "没错", "行", "可以", "对的", "对啊", "是啊", "嗯嗯", "了解"};

// These marks hold a word together (uh-huh, d'accord) but are trimmed from its ends, so a quoted
// 'yeah' still matches.
bool is_mark(char32_t cp) { return cp == '\'' || cp == '-' || cp == U'\u2019'; }

// zh_Hant gives zh and en-US gives en. Case is kept, so EN stays EN and selects no list.
std::string_view primary_subtag(std::string_view language) {
  const std::size_t cut = language.find_first_of("-_");
  return cut == std::string_view::npos ? language : language.substr(0, cut);
}

std::string repeated(std::string_view entry, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += entry;
  return out;
}

}  // namespace

std::string drop_repeated_chars(std::string_view text) {
  std::string out;
  char32_t previous = 0;
  bool first = true;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    // `first` keeps a leading zero code point from being taken for a repeat of the initial
    // `previous`. Code points are compared, so AAa becomes Aa.
    if (first || c.value != previous) out.append(text.substr(at, c.size));
    previous = c.value;
    first = false;
    at += c.size;
  }
  return out;
}

std::vector<std::string> aside_word_split(std::string_view text) {
  std::vector<std::string> out;
  std::vector<internal::Char> piece;
  // Closes the current piece: trims the marks at both ends, then copies the rest from `text` by
  // the stored offsets. A piece made of marks alone adds no word, but is cleared all the same so
  // that it does not run into the next one.
  auto flush = [&] {
    std::size_t from = 0;
    std::size_t to = piece.size();
    while (from < to && is_mark(piece[from].cp)) ++from;
    while (to > from && is_mark(piece[to - 1].cp)) --to;
    if (from < to) {
      std::string word;
      for (std::size_t i = from; i < to; ++i) {
        if (piece[i].cp == U'\u2019') {
          word += '\'';
        } else {
          word.append(text.substr(piece[i].at, piece[i].size));
        }
      }
      out.push_back(base::to_lower(word));
    }
    piece.clear();
  };
  for (const internal::Char& c : internal::chars(text)) {
    if (base::is_letter_or_digit(c.cp) || is_mark(c.cp)) {
      piece.push_back(c);
    } else {
      flush();
    }
  }
  // A word that reaches the end of the text has no separator after it to close it.
  flush();
  return out;
}

bool aside_by_characters(std::string_view text, std::span<const std::string_view> list) {
  std::string kept;
  for (const internal::Char& c : internal::chars(text)) {
    if (base::is_letter_or_digit(c.cp)) kept.append(text.substr(c.at, c.size));
  }
  if (kept.empty()) return false;
  // The untouched text goes first because some entries hold a repeat themselves: ええ is listed, but
  // dropping repeats would leave え, which is not.
  if (internal::is_one_of(kept, list)) return true;
  if (internal::is_one_of(drop_repeated_chars(kept), list)) return true;
  const std::size_t kept_count = base::code_point_count(kept);
  for (std::string_view entry : list) {
    // Entries must not be empty, since their length is the divisor. ええええ has four characters and
    // ええ two, so k is 2 and the doubled entry matches; はい said four times gives k = 4 and fails.
    // The division rounds down, so five characters against two also give 2, and the comparison
    // then rejects them.
    const std::size_t k = kept_count / base::code_point_count(entry);
    if ((k == 2 || k == 3) && repeated(entry, k) == kept) return true;
  }
  return false;
}

bool aside_by_words(std::string_view text, std::span<const std::string_view> list,
                    std::span<const std::string_view> pairs) {
  const std::vector<std::string> words = aside_word_split(text);
  // The limit counts words, so a pair uses two of the four. Without the empty test a text of
  // punctuation alone would skip the loop and count as an aside.
  if (words.empty() || words.size() > 4) return false;
  for (std::size_t i = 0; i < words.size();) {
    bool paired = false;
    if (i + 1 < words.size()) {
      for (std::size_t p = 0; p + 1 < pairs.size(); p += 2) {
        if (words[i] == pairs[p] && words[i + 1] == pairs[p + 1]) {
          paired = true;
          break;
        }
      }
    }
    if (paired) {
      i += 2;
      continue;
    }
    // Both tests are needed: "cool" matches only as written, since dropping repeats makes it
    // "col", and "yeahhh" matches only once it has become "yeah".
    if (!internal::is_one_of(words[i], list) && !internal::is_one_of(drop_repeated_chars(words[i]), list)) {
      return false;
    }
    ++i;
  }
  return true;
}

bool aside_check(std::string_view text, std::string_view language) {
  const std::string_view primary = primary_subtag(language);
  // yue shares the Chinese list; other three-letter codes, such as cmn, end here as false.
  if (primary.size() == 3) return primary == "yue" && aside_by_characters(text, kAsideZh);
  if (primary.size() != 2) return false;
  if (primary == "ja") return aside_by_characters(text, kAsideJa);
  if (primary == "zh") return aside_by_characters(text, kAsideZh);
  if (primary == "en") return aside_by_words(text, kAsideEn, kAsidePairsEn);
  if (primary == "ko") return aside_by_words(text, kAsideKo, {});
  if (primary == "es") return aside_by_words(text, kAsideEs, {});
  if (primary == "fr") return aside_by_words(text, kAsideFr, {});
  if (primary == "de") return aside_by_words(text, kAsideDe, {});
  return false;
}

}  // namespace tavro::translate
