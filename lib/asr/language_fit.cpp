/*
 * Judges recognized text by word lists and word counts, compares and merges two readings, and
 * keeps the vote that switches the spoken language. The list tests cut text into lower-cased check
 * words and look them up in the arrays below, while too_few_words, latin_not_shorter and
 * much_longer count raw white-space pieces, so a lone dash counts there. Text tests keep no state;
 * the vote lives in the caller's LanguageVote, which language_vote_push updates from what
 * language_vote_accept lets through.
 */
#include "asr/language_fit.h"

#include <algorithm>
#include <array>

#include "asr/recognizer.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

constexpr std::array<std::string_view, 51> kEnglishFunctionWords = {
    "the",  "of",    "and",   "is",    "are",    "was",  "were",  "to",   "in",   "on",      "for", "with", "that",
    "this", "these", "those", "it",    "we",     "you",  "they",  "our",  "your", "their",   "us",  "be",   "been",
    "have", "has",   "will",  "would", "should", "can",  "not",   "from", "at",   "by",      "an",  "or",   "but",
    "what", "which", "there", "here",  "all",    "must", "never", "do",   "does", "without", "a",   "no"};

constexpr std::array<std::string_view, 45> kSpanishFunctionWords = {
    "el",           "la",   "los",       "las",        "de",   "del",   "y",     "que", "en",  "un",  "una",   "unos",
    "unas",         "es",   "son",       "por",        "para", "con",   "se",    "su",  "sus", "nos", "lo",    "al",
    "como",         "pero", "m\u00e1s",  "este",       "esta", "estos", "estas", "ese", "esa", "sin", "nunca", "muy",
    "tambi\u00e9n", "hay",  "est\u00e1", "est\u00e1n", "fue",  "ser",   "a",     "no",  "has"};

// Searched for in the raw text, because check_words drops ¿ and ¡. No entry may be empty, here or
// in the romaji lists: an empty string is found in every text and starts and ends every word.
constexpr std::array<std::string_view, 9> kSpanishLetters = {"\u00f1", "\u00e1", "\u00e9", "\u00ed", "\u00f3",
                                                             "\u00fa", "\u00fc", "\u00bf", "\u00a1"};

constexpr std::array<std::string_view, 16> kSpanishGreetings = {
    "gracias", "bueno",  "buenos", "buenas", "hola",     "vale",  "claro", "todos",
    "todas",   "muchos", "muchas", "pues",   "entonces", "vamos", "hasta", "luego"};

constexpr std::array<std::string_view, 16> kJapaneseRomajiStarts = {
    "arigat",    "gozaimas", "gosaimas",   "onegai",   "sumimasen",  "konnichiwa", "konbanwa", "ohayo",
    "yoroshiku", "sayonara", "hajimemash", "otsukare", "itadakimas", "gomennasai", "daijob",   "wakarimas"};

constexpr std::array<std::string_view, 6> kJapaneseRomajiEndings = {"masu",  "mashita", "masta",
                                                                    "masen", "desu",    "deshita"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// "a", "no" and "has" stand in both lists, so they speak for neither language.
bool english_only(std::string_view word) {
  return listed(kEnglishFunctionWords, word) && !listed(kSpanishFunctionWords, word);
}

bool spanish_only(std::string_view word) {
  return listed(kSpanishFunctionWords, word) && !listed(kEnglishFunctionWords, word);
}

bool is_japanese(std::string_view tag) { return language_base(tag) == "ja"; }

}  // namespace

std::vector<std::string> check_words(std::string_view text) {
  std::vector<std::string> words;
  for (const std::string_view piece : base::split_at_white_space(text)) {
    std::string kept;
    for (std::size_t at = 0; at < piece.size();) {
      const auto cp = base::next_code_point(piece, at);
      if (cp.valid && (cp.value == U'\'' || base::is_letter_or_digit(cp.value))) {
        kept.append(piece.substr(at, cp.size));
      }
      at += cp.size;
    }
    // Lower-casing comes after the filter because it can add combining marks, as for U+0130, that
    // the filter would drop.
    if (!kept.empty()) words.push_back(base::to_lower(kept));
  }
  return words;
}

bool is_spanish(std::string_view tag) { return language_base(tag) == "es"; }

FunctionWordCounts function_word_counts(std::string_view text) {
  const auto words = check_words(text);
  FunctionWordCounts counts;
  // Zero counts make both reads_as tests answer false for short lines, while
  // comparable_in_language lets such lines past its English check.
  if (words.size() < 5) return counts;
  for (const std::string& word : words) {
    if (english_only(word)) ++counts.english;
    if (spanish_only(word)) ++counts.second;
  }
  return counts;
}

bool reads_as_language(std::string_view text, std::string_view tag) {
  if (!is_spanish(tag)) return false;
  const auto counts = function_word_counts(text);
  return counts.second >= 2 && counts.second > counts.english;
}

// This and reads_as_language cannot both be true, but both can be false: 2 English-only words and
// 1 Spanish-only give 2 < 3 here and 1 < 2 there.
bool reads_as_english_instead(std::string_view text, std::string_view tag) {
  if (!is_spanish(tag)) return false;
  const auto counts = function_word_counts(text);
  return counts.english >= 2 && counts.english >= 3 * counts.second;
}

bool text_fits_language(std::string_view text, std::string_view tag) {
  if (text_fits_japanese(text, tag)) return true;
  if (!is_spanish(tag)) return false;
  const auto counts = function_word_counts(text);
  if (counts.second >= 2 && counts.english < counts.second) return true;
  const auto words = check_words(text);
  // Has to come before the marks and greetings, which would otherwise accept a mixed line such as
  // "hola the".
  if (std::any_of(words.begin(), words.end(), [](const std::string& w) { return english_only(w); })) return false;
  if (std::any_of(kSpanishLetters.begin(), kSpanishLetters.end(),
                  [&](std::string_view letter) { return text.find(letter) != std::string_view::npos; })) {
    return true;
  }
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& w) { return spanish_only(w) || listed(kSpanishGreetings, w); });
}

bool text_fits_japanese(std::string_view text, std::string_view tag) {
  if (!is_japanese(tag)) return false;
  const auto words = check_words(text);
  if (words.empty()) return false;
  for (const std::string& word : words) {
    if (word != "no" && word != "to" && listed(kEnglishFunctionWords, word)) return false;
  }
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    // The shortest entries, "masu" and "desu", have 4 bytes, so this skips only words that could
    // not match; a shorter entry would need a lower limit.
    if (word.size() < 4) return false;
    const std::string_view w = word;
    return std::any_of(kJapaneseRomajiStarts.begin(), kJapaneseRomajiStarts.end(),
                       [&](std::string_view start) { return w.starts_with(start); }) ||
           std::any_of(kJapaneseRomajiEndings.begin(), kJapaneseRomajiEndings.end(),
                       [&](std::string_view ending) { return w.ends_with(ending); });
  });
}

bool comparable_in_language(std::string_view first, std::string_view second, std::string_view tag) {
  const std::size_t c = check_words(first).size();
  const std::size_t n = check_words(second).size();
  // Multiplying and adding keeps the unsigned counts from wrapping below zero. With c = 10 the
  // second text may have 5 to 23 words; with c = 0, 1 to 3.
  if (n == 0 || 2 * n < c || 2 * c + 3 < n) return false;
  if (!is_spanish(tag)) return true;
  const auto counts = function_word_counts(second);
  // For Spanish this is the exact opposite of reads_as_english_instead, so the two thresholds have
  // to change together.
  return counts.english < 2 || counts.english < 3 * counts.second;
}

std::string merge_texts(std::string_view first, std::string_view second) {
  const auto w1 = check_words(first);
  const auto w2 = check_words(second);
  // Each occurrence counts, so a repeated new word weighs more than once. With 3 words of which 2
  // are new, 3 < 4 joins the texts; an empty second gives 0 < 0 and keeps the first.
  const std::size_t fresh = static_cast<std::size_t>(std::count_if(
      w2.begin(), w2.end(), [&](const std::string& w) { return std::find(w1.begin(), w1.end(), w) == w1.end(); }));
  const std::string_view t1 = base::trim_white_space(first);
  const std::string_view t2 = base::trim_white_space(second);
  if (w2.size() < 2 * fresh && !t1.empty()) return std::string(t1) + " " + std::string(t2);
  return std::string(t1.empty() ? t2 : t1);
}

bool too_few_words(std::string_view text, std::size_t samples) {
  if (samples < 16000) return false;
  // 48000 samples are 3 seconds and give about 3.6, so 3 pieces are too few and 4 are enough.
  const float limit = static_cast<float>(samples) / 16000.0f * 1.2f;
  return static_cast<float>(base::split_at_white_space(text).size()) < limit;
}

bool latin_not_shorter(std::string_view first, std::string_view second) {
  const std::size_t c1 = base::split_at_white_space(first).size();
  const std::size_t c2 = base::split_at_white_space(second).size();
  if (c2 == 0 || c2 + 1 < c1) return false;
  return !has_non_latin_letters(second);
}

bool has_non_latin_letters(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = base::next_code_point(text, at);
    at += cp.size;
    if (!cp.valid || cp.value < 0x80 || !base::is_alphabetic(cp.value)) continue;
    const bool latin = (cp.value >= 0xC0 && cp.value <= 0x24F) || (cp.value >= 0x1E00 && cp.value <= 0x1EFF);
    if (!latin) return true;
  }
  return false;
}

bool much_longer(std::string_view first, std::string_view second) {
  const std::size_t c1 = base::split_at_white_space(first).size();
  const std::size_t c2 = base::split_at_white_space(second).size();
  // The two-piece minimum decides for very short texts: 1 against 2 passes the ratio, 1 < 1.2, but
  // not the minimum.
  return c2 >= c1 + 2 && static_cast<float>(c1) < 0.6f * static_cast<float>(c2);
}

LanguageVote language_vote_new(std::string_view tag) { return LanguageVote{.current = language_base(tag)}; }

std::optional<std::string> language_vote_accept(const LanguageVote& vote, float seconds,
                                                const std::optional<LanguageDetection>& detection) {
  // The negated comparisons make a NaN duration or probability count as too low; written with < it
  // would be accepted.
  if (!detection || !(seconds >= vote.minimum_seconds) || !(detection->probability >= vote.minimum_probability)) {
    return std::nullopt;
  }
  return language_base(detection->tag);
}

VoteOutcome language_vote_push(LanguageVote& vote, float seconds, const std::optional<LanguageDetection>& detection) {
  auto code = language_vote_accept(vote, seconds, detection);
  if (!code) {
    return {.language = vote.current, .changed = false, .unsure = detection && seconds >= vote.minimum_seconds};
  }
  // Dropping before adding keeps recent from growing past window; window has to be at least 1, or
  // the pop would meet an empty deque.
  if (vote.recent.size() >= vote.window) vote.recent.pop_front();
  vote.recent.push_back(*code);
  // The new entry is already in recent and counts itself, so with needed at 3 two earlier ones
  // must agree. A change does not clear recent: after es, fr, es, fr, es a further fr makes three
  // fr and switches again.
  const auto agreeing = static_cast<std::size_t>(std::count(vote.recent.begin(), vote.recent.end(), *code));
  const bool changed = *code != vote.current && agreeing >= vote.needed;
  if (changed) vote.current = *code;
  return {.language = std::move(*code), .changed = changed, .unsure = false};
}

}  // namespace tavro::asr
