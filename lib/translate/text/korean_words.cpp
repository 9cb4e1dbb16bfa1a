#include "translate/text/korean_words.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "translate/internal/chars.h"
#include "translate/text/negation/negation.h"
#include "translate/text/words.h"

namespace tavro::translate {
namespace {

// The first three lists are tried in order and the first entry that fits wins.
constexpr auto kParticles = std::to_array<std::string_view>({
    "에서부터", "으로부터", "이었는지", "였는지", "에게서", "한테서", "이라고", "에서는", "에게는", "으로는", "까지는",
    "부터는",   "에서도",   "에게도",   "이라는", "이라도", "라는",   "이랑",   "에서",   "에게",   "한테",   "으로",
    "까지",     "부터",     "처럼",     "보다",   "마다",   "조차",   "이나",   "이며",   "이고",   "라고",   "께서",
    "인지",     "인가",     "은",       "는",     "이",     "가",     "을",     "를",     "의",     "에",     "와",
    "과",       "도",       "로",       "만",     "랑",     "나",     "께",
});

constexpr auto kEndings = std::to_array<std::string_view>({
    "되었습니다", "하겠습니다", "것이라고", "겠습니다", "았습니다", "었습니다", "였습니다", "하겠다고", "해달라고",
    "했습니다",   "거라고",     "거예요",   "겠다고",   "겠어요",   "달라고",   "됐어요",   "되었다",   "됩니다",
    "습니다",     "았는데",     "았어요",   "았으나",   "았으며",   "었는데",   "었어요",   "었으나",   "었으며",
    "였으나",     "였으며",     "을게요",   "이라고",   "이었고",   "이었다",   "입니다",   "적으로",   "주세요",
    "하기로",     "하는데",     "하라고",   "하세요",   "하자고",   "하지만",   "한다고",   "한다는",   "할게요",
    "합니다",     "했는데",     "했다고",   "했다는",   "했어요",   "했으나",   "했으며",   "으므로",   "졌으며",
    "졌어요",     "게요",       "겠다",     "기로",     "냐고",     "냐는",     "는데",     "니다",     "다고",
    "다는",       "도록",       "돼요",     "됐다",     "되어",     "된다",     "드리",     "라고",     "려고",
    "면서",       "세요",       "아서",     "아요",     "았고",     "았다",     "어서",     "어요",     "었고",
    "었다",       "에요",       "여서",     "였고",     "였다",     "므로",     "졌고",     "졌다",     "예요",
    "으나",       "으며",       "으면",     "이며",     "자고",     "적인",     "주시",     "지만",     "하고",
    "하는",       "하다",       "하던",     "하며",     "하면",     "하여",     "하자",     "하지",     "한다",
    "해서",       "해야",       "해요",     "했고",     "했다",     "했던",     "게",       "고",       "기",
    "다",         "던",         "됨",       "며",       "면",       "서",       "요",       "음",       "임",
    "죠",         "지",         "함",       "해",
});

constexpr auto kVerbSuffixes = std::to_array<std::string_view>({
    "하는", "하기", "하고", "해서", "하여", "적인", "한",   "할",   "함",   "했",   "해",   "하",   "된",
    "될",   "됨",   "됐",   "되",   "돼",   "적",   "시켰", "시켜", "시킨", "시킬", "시킴", "시키",
});

constexpr auto kStopWords = std::to_array<std::string_view>({
    "회의",   "이야기", "얘기",   "논의",   "내용",   "질문",   "요청", "부탁", "결정", "합의",   "동의", "제안",
    "확인",   "설명",   "소개",   "의견",   "답변",   "대답",   "언급", "문의", "공유", "정리",   "요약", "진행",
    "예정",   "관련",   "대해",   "대한",   "위해",   "위한",   "때문", "경우", "사항", "부분",   "지적", "제기",
    "이어",   "그때",   "마무리", "시작",   "다음",   "이번",   "우리", "저희", "모두", "함께",   "같이", "먼저",
    "그리고", "하지만", "그래서", "또한",   "그러나", "그런데", "또는", "이후", "이전", "현재",   "지금", "방금",
    "사람",   "참석자", "그것",   "이것",   "그거",   "이거",   "무엇", "누가", "누구", "어떻게", "언제", "정도",
    "하나",   "담당",   "화자",   "발표자", "강연자", "연사",   "상기", "강조", "밝히", "밝혔",   "전했", "덧붙",
    "말했",   "물었",   "있다",   "없다",   "같다",   "어떤",   "모든", "여러", "각자", "누군가", "다른", "결국",
    "그러자", "그러면", "추가로", "추가",   "서로",   "다시",   "대화", "나누", "가능", "필요",   "말하", "말씀",
    "답하",   "수락",   "받아들", "원인",   "방법",   "방식",   "상황", "결과", "문제", "이유",   "해결", "계획",
    "방향",   "생각",   "의논",   "작성",   "수정",   "준비",   "보고", "전달", "처리", "연락",   "발송", "이동",
    "요구",   "알리",   "다루",   "정하",   "묻",     "그분",   "그녀", "자신", "본인", "이제",   "그럼", "네",
    "아니요", "좋아요",
});

// Giving and asking endings, in the order tried.
constexpr auto kGivingEndings = std::to_array<std::string_view>({
    "달라는", "달라고", "달라며", "달라", "달래", "줘",   "줬",   "주시", "주실", "주었",
    "준다",   "주기",   "주는",   "준",   "줄",   "드리", "드려", "드릴", "드렸",
});

// The last vowel jamo and its contracted or uncontracted partner.
constexpr std::array<std::pair<char32_t, char32_t>, 9> kVowelVariants = {{
    {0x1167, 0x1175},  // ᅧ -> ᅵ
    {0x1169, 0x116A},  // ᅩ -> ᅪ
    {0x116A, 0x1169},  // ᅪ -> ᅩ
    {0x116B, 0x116C},  // ᅫ -> ᅬ
    {0x116C, 0x116B},  // ᅬ -> ᅫ
    {0x116E, 0x116F},  // ᅮ -> ᅯ
    {0x116F, 0x116E},  // ᅯ -> ᅮ
    {0x1173, 0x1165},  // ᅳ -> ᅥ
    {0x1175, 0x1167},  // ᅵ -> ᅧ
}};

// without_first: `word` without the first entry of `list` it ends with, when the word is longer.
std::optional<std::string_view> without_first(std::string_view word, std::span<const std::string_view> list) {
  for (std::string_view entry : list) {
    if (word.size() > entry.size() && word.ends_with(entry)) return word.substr(0, word.size() - entry.size());
  }
  return std::nullopt;
}

bool all_syllables(std::string_view run) {
  for (const internal::Char& c : internal::chars(run)) {
    if (!internal::is_hangul_syllable(c.cp)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> drop_final_consonant(std::string_view stem) {
  const internal::Char last = internal::last_char(stem);
  if (!internal::is_hangul_syllable(last.cp) || internal::syllable_final(last.cp) == 0) return std::nullopt;
  std::string open;  // the last syllable without its final consonant: 을 -> 으
  base::append_utf8(open, last.cp - internal::syllable_final(last.cp));
  return match_fold(stem.substr(0, last.at)) + match_fold(open);
}

std::optional<std::string> vowel_variant(std::string_view form) {
  if (base::code_point_count(form) < 4) return std::nullopt;
  const internal::Char last = internal::last_char(form);
  for (const auto& [from, to] : kVowelVariants) {
    if (last.cp != from) continue;
    std::string out(form.substr(0, last.at));
    base::append_utf8(out, to);
    return out;
  }
  return std::nullopt;
}

std::optional<std::string_view> strip_giving_ending(std::string_view word) {
  return without_first(word, kGivingEndings);
}

std::optional<ContentWord> korean_content_word(std::string_view run) {
  if (!all_syllables(run)) return latin_content_word(run);
  if (negation_count_ko(run).explicit_ > 0 && !run.ends_with("없이")) {
    return ContentWord{std::string(run), {std::string(negation_form)}};
  }

  std::vector<std::string_view> stems = {run};
  std::vector<std::string_view> candidates;
  if (const auto s = without_first(run, kParticles)) candidates.push_back(*s);
  if (const auto s = without_first(run, kEndings)) {
    stems.push_back(*s);
    if (const auto c = without_first(*s, kParticles)) candidates.push_back(*c);
    if (const auto c = without_first(*s, kVerbSuffixes)) candidates.push_back(*c);
  }
  if (const auto s = without_first(run, kVerbSuffixes)) candidates.push_back(*s);
  // Plurals (사람들이 -> 사람들 -> 사람), of the run and of the candidates so far.
  const std::size_t made = candidates.size();
  for (std::size_t i = 0; i <= made; ++i) {
    const std::string_view w = i == 0 ? run : candidates[i - 1];
    if (w.ends_with("들") && base::code_point_count(w) - 1 >= 2) candidates.push_back(w.substr(0, w.size() - 3));
  }

  static const internal::SortedWordSet stop_words(kStopWords);
  const auto rejects = [](std::string_view s) { return base::code_point_count(s) < 2 || stop_words.contains(s); };
  if (std::any_of(stems.begin(), stems.end(), rejects) || std::any_of(candidates.begin(), candidates.end(), rejects)) {
    return std::nullopt;
  }

  std::vector<std::string> forms;
  for (std::string_view s : stems) forms.push_back(match_fold(s));
  for (std::string_view c : candidates) forms.push_back(match_fold(c));
  for (std::string_view s : stems) {
    if (auto f = drop_final_consonant(s)) forms.push_back(std::move(*f));
  }
  std::vector<std::string_view> all = stems;
  all.insert(all.end(), candidates.begin(), candidates.end());
  for (std::string_view w : all) {
    const auto rest = strip_giving_ending(w);
    if (!rest || base::code_point_count(*rest) < 2) continue;
    forms.push_back(match_fold(*rest));
    if (auto f = drop_final_consonant(*rest)) forms.push_back(std::move(*f));
  }
  const std::size_t base_forms = forms.size();
  for (std::size_t i = 0; i < base_forms; ++i) {
    if (auto v = vowel_variant(forms[i])) forms.push_back(std::move(*v));
  }
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  return ContentWord{std::string(run), std::move(forms)};
}

std::vector<ContentWord> content_words_ko(std::string_view text) {
  std::vector<ContentWord> out;
  for (const std::string& run : split_words(text)) {
    if (auto word = korean_content_word(run)) out.push_back(std::move(*word));
  }
  return out;
}

}  // namespace tavro::translate
