/*
 * Counts the words and phrases that mark a condition or uncertainty, in two strengths, for five
 * languages. has_hedge picks the counter by language code. English and Spanish text is cut into
 * lower-cased words and matched against whole phrases, Chinese and Japanese text is searched for
 * substrings as it stands, and Korean is judged word by word with rules for endings. The marker
 * tables are constant and the functions keep no state.
 */
#include "translate/checks/hedge.h"

#include "translate/internal/chars.h"
#include "translate/text/check_words.h"

namespace tavro::translate {
namespace {

// Entries are compared with the output of hedge_words, so they must be lower-case with a straight
// apostrophe. "may" is absent because has_hedge_en counts it from the original spelling. A phrase
// here can contain a soft entry, and both then count: "not sure" gives {1, 1}.
constexpr std::string_view kEnglishHedges[] = {"if",         "unless",    "maybe",     "perhaps",  "probably",
                                               "possibly",   "might",     "mightn't",  "likely",   "unlikely",
                                               "assuming",   "hopefully", "otherwise", "whether",  "in case",
                                               "as long as", "not sure",  "i guess",   "i suppose"};
constexpr std::string_view kEnglishSoft[] = {"could",    "couldn't",   "would",   "wouldn't", "may",       "should",
                                             "think",    "thought",    "seem",    "seems",    "seemed",    "guess",
                                             "suppose",  "chance",     "chances", "depends",  "depending", "case",
                                             "provided", "apparently", "sure"};

// Accents are significant: "quiza" needs its own entry beside "quizá", and "sí" (yes) does not
// match "si" (if).
constexpr std::string_view kSpanishHedges[] = {"si",
                                               "quizá",
                                               "quizás",
                                               "quiza",
                                               "quizas",
                                               "tal vez",
                                               "a lo mejor",
                                               "probablemente",
                                               "posiblemente",
                                               "puede que",
                                               "a menos que",
                                               "salvo que",
                                               "en caso",
                                               "siempre que",
                                               "siempre y cuando",
                                               "no estoy seguro",
                                               "no estoy segura",
                                               "no estamos seguros",
                                               "no estamos seguras"};
constexpr std::string_view kSpanishSoft[] = {"creo",    "creemos", "parece", "supongo", "seguramente",
                                             "depende", "igual",   "puede",  "pueda",   "posible"};
// Word endings, not phrases: "podría" and "haríamos" match through their last letters.
constexpr std::string_view kSpanishConditional[] = {"ría", "rían", "rías", "ríamos"};

constexpr std::string_view kChineseHedges[] = {"如果",   "要是",   "假如",     "假设",    "假設",   "除非",   "也许",
                                               "也許",   "可能",   "大概",     "或许",    "或許",   "恐怕",   "的话",
                                               "的話",   "只要",   "万一",     "萬一",    "不一定", "说不定", "說不定",
                                               "不确定", "不確定", "不太确定", "不太確定"};
constexpr std::string_view kChineseSoft[] = {"应该", "應該", "估计", "估計", "好像",
                                             "似乎", "觉得", "覺得", "看来", "看來"};

// Markers are counted independently, so overlapping ones add up: "かもしれない" holds both "かも" and "もし"
// and counts 2.
constexpr std::string_view kJapaneseHedges[] = {"もし",   "たら",     "なら",     "れば",     "場合",  "かも",
                                                "たぶん", "多分",     "おそらく", "恐らく",   "限り",  "可能性",
                                                "次第",   "かどうか", "確かでは", "定かでは", "確信が"};
constexpr std::string_view kJapaneseSoft[] = {"でしょう", "だろう", "と思", "みたい", "よう", "らしい", "気がする"};

// Each entry must be two syllables, six bytes in UTF-8, because korean_conditional compares it
// with the last six bytes of a word.
constexpr std::string_view kKoreanNounsInMyeon[] = {"화면", "측면", "반면", "표면", "정면", "장면",
                                                    "국면", "전면", "단면", "방면", "평면", "외면"};
constexpr std::string_view kKoreanHedges[] = {"아마",   "혹시", "만약", "만일", "어쩌면", "경우",
                                              "가능성", "겠죠", "겠지", "듯",   "아니면"};
constexpr std::string_view kKoreanSoft[] = {"같아", "같습", "같은데", "같네", "같다", "생각", "겠", "혹은", "글쎄"};

std::size_t substring_count(std::string_view text, std::span<const std::string_view> markers) {
  std::size_t n = 0;
  for (std::string_view marker : markers) n += internal::count_occurrences(text, marker);
  return n;
}

bool contains_any(std::string_view text, std::span<const std::string_view> list) {
  for (std::string_view entry : list) {
    if (text.find(entry) != std::string_view::npos) return true;
  }
  return false;
}

// A syllable with the final consonant ㄹ (할, 갈), the ending before 수도 and 지도 in "may".
bool has_final_rieul(char32_t cp) { return internal::is_hangul_syllable(cp) && internal::syllable_final(cp) == 8; }

bool korean_conditional(std::string_view w) {
  const bool ending = w.ends_with("면") || (w.size() >= 6 && (w.ends_with("면은") || w.ends_with("면요")));
  if (!ending || w == "라면") return false;
  // Lengths are in bytes, three per Hangul syllable. A bare "면" (3) falls through both tests and
  // is no condition; four or five bytes mean a shorter character before "면". From six bytes on the
  // noun list decides: "오면" counts, "화면" does not.
  if (w.size() > 3 && w.size() < 6) return true;
  return w.size() >= 6 && !internal::is_one_of(w.substr(w.size() - 6), kKoreanNounsInMyeon);
}

}  // namespace

std::vector<std::string> hedge_words(std::string_view text) {
  const std::string lowered = english_lower(text);
  std::vector<std::string> out;
  for (std::string_view word : apostrophe_words(lowered)) out.emplace_back(word);
  return out;
}

std::size_t phrase_count(std::span<const std::string> words, std::span<const std::string_view> phrases) {
  // The spaces around the joined words and around each needle force whole-word matches. {"as",
  // "long", "as"} becomes " as long as ", which holds " long " once. Adjacent equal words share a
  // space and matches do not overlap, so "if if" counts one "if".
  std::string joined = " ";
  for (const std::string& word : words) {
    joined += word;
    joined += ' ';
  }
  std::size_t n = 0;
  for (std::string_view phrase : phrases) {
    std::string needle(1, ' ');
    needle.append(phrase);
    needle.push_back(' ');
    n += internal::count_occurrences(joined, needle);
  }
  return n;
}

HedgeCount has_hedge_en(std::string_view text) {
  unsigned may = 0;
  for (std::string_view run : alnum_words(text)) {
    if (run == "may") ++may;
  }
  const std::vector<std::string> words = hedge_words(text);
  return {may + static_cast<unsigned>(phrase_count(words, kEnglishHedges)),
          static_cast<unsigned>(phrase_count(words, kEnglishSoft))};
}

HedgeCount has_hedge_es(std::string_view text) {
  const std::vector<std::string> words = hedge_words(text);
  unsigned conditional = 0;
  for (const std::string& word : words) {
    if (internal::ends_with_one_of(word, kSpanishConditional)) ++conditional;
  }
  return {static_cast<unsigned>(phrase_count(words, kSpanishHedges)),
          conditional + static_cast<unsigned>(phrase_count(words, kSpanishSoft))};
}

HedgeCount has_hedge_zh(std::string_view text) {
  return {static_cast<unsigned>(substring_count(text, kChineseHedges)),
          static_cast<unsigned>(substring_count(text, kChineseSoft))};
}

HedgeCount has_hedge_ja(std::string_view text) {
  return {static_cast<unsigned>(substring_count(text, kJapaneseHedges)),
          static_cast<unsigned>(substring_count(text, kJapaneseSoft))};
}

HedgeCount has_hedge_ko(std::string_view text) {
  const std::vector<std::string_view> words = trimmed_words(text);
  HedgeCount count;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    const std::string_view p = i > 0 ? words[i - 1] : std::string_view();
    if (w == "한" && p.ends_with("는")) {  // -는 한: as long as
      ++count.hedges;
      continue;  // no later rule can match 한
    }
    // "수도" is also an ordinary noun (a capital city), so the word before it must end in ㄹ, final
    // consonant index 8 in Unicode's syllable order: "갈" is U+AC08, eight after "가".
    if ((w == "수도" || w == "수도요") && i > 0 && has_final_rieul(internal::last_char(p).cp)) {
      ++count.hedges;
      continue;
    }
    bool counted = false;
    // The step of 6 bytes skips the two syllables just examined. "할지도" counts because "할" ends in
    // ㄹ; "지도" at the start of a word is a map and does not.
    for (std::size_t at = w.find("지도"); at != std::string_view::npos; at = w.find("지도", at + 6)) {
      if (at > 0 && has_final_rieul(internal::last_char(w.substr(0, at)).cp)) {
        counted = true;
        break;
      }
    }
    // Hedges are tested before soft markers and end the turn, so a word with "겠죠" adds one hedge
    // and is not counted again for the "겠" inside it.
    if (counted || korean_conditional(w) || contains_any(w, kKoreanHedges)) {
      ++count.hedges;
      continue;
    }
    if (contains_any(w, kKoreanSoft)) ++count.soft_hedges;
  }
  return count;
}

// Codes must match exactly. The zero result for any other code looks the same as a text without
// markers, so callers must know which languages are covered.
HedgeCount has_hedge(std::string_view code, std::string_view text) {
  if (code == "en") return has_hedge_en(text);
  if (code == "ko") return has_hedge_ko(text);
  if (code == "ja") return has_hedge_ja(text);
  if (code == "zh") return has_hedge_zh(text);
  if (code == "es") return has_hedge_es(text);
  return {};
}

}  // namespace tavro::translate
