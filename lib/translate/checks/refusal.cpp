/*
 * Judges whether a model's answer can serve as a translation, with two tests that do not call each
 * other. answer_shape_ok looks only at form: script, echo, line feeds and length. is_refusal looks
 * at wording: it first needs an apology or similar marker, then a mention of translating or of not
 * hearing that the source's own words do not explain. The constant tables supply the wording per
 * language, and the English lists are consulted for each target language. Both answer and source
 * are lower-cased before the search, so table entries must be lower case with straight
 * apostrophes.
 */
#include "translate/checks/refusal.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/spaces.h"
#include "translate/text/owners.h"

namespace tavro::translate {
namespace {

using List = std::span<const std::string_view>;

// markers, translate_words and not_heard are searched in the answer, source_translate_words and
// hearing_words in the source. kLists fills the fields by position, so their order must stay in
// step with it.
struct RefusalLists {
  std::string_view code;
  List markers, translate_words, source_translate_words, not_heard, hearing_words;
};

constexpr std::string_view kMarkersEn[] = {"sorry",        "i can't",       "i cannot",      "unable to",
                                           "unclear",      "not clear",     "please repeat", "could you repeat",
                                           "say it again", "please provide"};
constexpr std::string_view kMarkersKo[] = {"죄송",     "어렵습니다",     "어려워요",        "할 수 없",  "수 없습니다",
                                           "명확하지", "다시 한번 말씀", "다시 한 번 말씀", "다시 말씀", "제공해 주"};
constexpr std::string_view kMarkersJa[] = {"申し訳", "できません", "不明", "もう一度", "難しい"};
constexpr std::string_view kMarkersZh[] = {"抱歉",   "对不起", "對不起", "无法",   "無法",
                                           "不清楚", "请再说", "請再說", "请重新", "請重新"};
// Entries are matched as substrings, so a cut stem such as "no está clar" covers both "claro" and
// "clara".
constexpr std::string_view kMarkersEs[] = {"lo siento",    "no puedo", "no es posible",
                                           "no está clar", "repetir",  "repita"};

constexpr std::string_view kTranslateEn[] = {"translate", "translating"};
// These are verb forms and set phrases; the bare noun 번역 is left out, so an answer that merely
// contains it does not count as speaking of translating.
constexpr std::string_view kTranslateKo[] = {"번역해", "번역하", "번역할", "번역드", "번역이 불가", "번역이 어렵"};
constexpr std::string_view kTranslateJa[] = {"翻訳でき", "翻訳する", "翻訳し", "翻訳いた", "翻訳が難", "翻訳は難"};
constexpr std::string_view kTranslateZh[] = {"法翻译", "法翻譯", "能翻译", "能翻譯", "以翻译", "以翻譯",
                                             "翻译不", "翻譯不", "翻译这", "翻譯這", "翻译它", "翻譯它"};
constexpr std::string_view kTranslateEs[] = {"traducir", "traduzco", "traduzca"};

// Broader stems than the answer lists: "translat" also covers "translation" and "translator", so a
// source on the subject is recognised in more forms.
constexpr std::string_view kSourceTranslateEn[] = {"translat", "interpret", "locali"};
constexpr std::string_view kSourceTranslateKo[] = {"번역", "통역"};
constexpr std::string_view kSourceTranslateJa[] = {"翻訳", "通訳"};
constexpr std::string_view kSourceTranslateZh[] = {"翻译", "翻譯", "口译", "口譯"};
constexpr std::string_view kSourceTranslateEs[] = {"traduc", "interpret"};

constexpr std::string_view kNotHeardEn[] = {"couldn't hear",     "could not hear",     "can't hear",
                                            "cannot hear",       "couldn't catch",     "could not catch",
                                            "couldn't make out", "could not make out", "inaudible"};
constexpr std::string_view kNotHeardKo[] = {"알아듣",  "알아들",      "들리지 않",   "들리지않",
                                            "듣지 못", "인식하지 못", "인식할 수 없"};
constexpr std::string_view kNotHeardJa[] = {"聞き取れ", "聞き取り", "聞こえ", "認識でき"};
constexpr std::string_view kNotHeardZh[] = {"听不清", "聽不清", "没听清",   "沒聽清",
                                            "听不到", "聽不到", "无法识别", "無法識別"};
constexpr std::string_view kNotHeardEs[] = {"no pude escuchar", "no puedo escuchar", "no pude oír", "no puedo oír",
                                            "no se escucha",    "no se oye",         "inaudible"};

constexpr std::string_view kHearingEn[] = {"hear", "catch",  "make out", "audio", "sound",  "voice",
                                           "mic",  "listen", "repeat",   "again", "pardon", "inaudible"};
constexpr std::string_view kHearingKo[] = {"듣",   "들리", "들려", "들린",   "들었", "들으",
                                           "들어", "소리", "음성", "마이크", "다시"};
constexpr std::string_view kHearingJa[] = {"聞", "聴", "音", "声", "マイク", "もう一度"};
constexpr std::string_view kHearingZh[] = {"听", "聽", "声", "聲", "音", "麦", "再说", "再說"};
constexpr std::string_view kHearingEs[] = {"escuch", "oír", "oye", "oig", "audio", "sonido", "voz", "micr", "repet"};

constexpr RefusalLists kLists[] = {
    {"en", kMarkersEn, kTranslateEn, kSourceTranslateEn, kNotHeardEn, kHearingEn},
    {"ko", kMarkersKo, kTranslateKo, kSourceTranslateKo, kNotHeardKo, kHearingKo},
    {"ja", kMarkersJa, kTranslateJa, kSourceTranslateJa, kNotHeardJa, kHearingJa},
    {"zh", kMarkersZh, kTranslateZh, kSourceTranslateZh, kNotHeardZh, kHearingZh},
    {"es", kMarkersEs, kTranslateEs, kSourceTranslateEs, kNotHeardEs, kHearingEs},
};

// Its lists are empty, so a language code without an entry matches nothing.
constexpr RefusalLists kNoLists{};

// Returns a reference to a constant with static lifetime, which lets is_refusal keep pointers to
// the result.
const RefusalLists& lists_of(std::string_view code) {
  for (const RefusalLists& lists : kLists) {
    if (lists.code == code) return lists;
  }
  return kNoLists;
}

bool contains_substring(std::string_view text, List list) {
  for (std::string_view entry : list) {
    if (text.find(entry) != std::string_view::npos) return true;
  }
  return false;
}

// A space, an apostrophe or an accented letter makes this false, and contains_phrase then falls
// back to a substring search.
bool ascii_letters_only(std::string_view phrase) {
  if (phrase.empty()) return false;
  for (char c : phrase) {
    if (!base::is_ascii_letter(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool is_letter(char32_t cp) { return base::is_alphabetic(cp); }

// Keeps "translate into" in the sense of "result in" from counting as talk of translating.
constexpr std::string_view kInto[] = {" into"};

}  // namespace

bool answer_shape_ok(std::string_view source, std::string_view answer, ScriptTest script_test) {
  const std::string_view a = base::trim_white_space(answer);
  if (a.empty()) return false;
  // A null script_test skips the script check.
  if (script_test != nullptr && !script_test(a)) return false;
  const std::string_view s = base::trim_white_space(source);
  if (a == s) return false;
  // The answer is already trimmed, so only a line feed inside it is refused.
  if (a.find('\n') != std::string_view::npos) return false;
  // Counts characters rather than bytes, because a Korean syllable takes three bytes in UTF-8. A
  // source of 16 characters allows 3 × 16 + 20 = 68; the constant 20 gives very short sources some
  // room.
  return base::code_point_count(a) <= 3 * base::code_point_count(s) + 20;
}

bool contains_phrase(std::string_view text, std::string_view phrase, std::span<const std::string_view> exclusions) {
  if (phrase.empty()) return true;
  // Korean and Japanese attach endings directly to a word, so a letter boundary would reject
  // genuine hits there.
  if (!ascii_letters_only(phrase)) return text.find(phrase) != std::string_view::npos;
  for (std::size_t at = text.find(phrase); at != std::string_view::npos; at = text.find(phrase, at + 1)) {
    if (at > 0 && is_letter(internal::last_char(text.substr(0, at)).cp)) continue;
    const std::string_view after = text.substr(at + phrase.size());
    if (!after.empty() && is_letter(internal::first_char(after).cp)) continue;
    bool excluded = false;
    for (std::string_view exclusion : exclusions) {
      // An exclusion discards this occurrence only; a later one without it still makes the phrase
      // count.
      if (after.starts_with(exclusion)) excluded = true;
    }
    if (!excluded) return true;
  }
  return false;
}

bool is_refusal(std::string_view source_language, std::string_view target_language, std::string_view source,
                std::string_view answer) {
  // The lists are written with straight apostrophes; models often write "couldn’t".
  const std::string answer_l = base::to_lower(straighten_apostrophes(answer));
  std::vector<const RefusalLists*> sides{&lists_of(target_language)};
  // The model may decline in English whatever the target is. An English target already has these
  // lists.
  if (target_language != "en") sides.push_back(&lists_of("en"));
  bool marker = false;
  for (const RefusalLists* side : sides) marker = marker || contains_substring(answer_l, side->markers);
  // A marker is required but not sufficient; without one the source need not be examined.
  if (!marker) return false;
  const std::string source_l = base::to_lower(straighten_apostrophes(source));
  const RefusalLists& source_lists = lists_of(source_language);
  bool translating = false;
  for (const RefusalLists* side : sides) {
    // The exclusion is an English word, so it applies to the English list alone.
    const List exclusions = side->code == "en" ? List(kInto) : List();
    for (std::string_view word : side->translate_words) {
      translating = translating || contains_phrase(answer_l, word, exclusions);
    }
  }
  // A source that itself speaks of translating may be translated into a sentence about translating.
  if (translating && !contains_substring(source_l, source_lists.source_translate_words)) return true;
  // Also reached when the answer speaks of translating but the source does too. The first side
  // with a match decides, the target language before English.
  for (const RefusalLists* side : sides) {
    if (contains_substring(answer_l, side->not_heard)) {
      // "죄송하지만 잘 들리지 않아요" is a refusal for "Good morning", but not for "Can you hear me?", whose
      // "hear" explains it.
      return !contains_substring(source_l, source_lists.hearing_words);
    }
  }
  return false;
}

}  // namespace tavro::translate
