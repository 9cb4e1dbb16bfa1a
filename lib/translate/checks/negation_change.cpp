// What the counters add up to: whether a translation changed the negation, and the bare "No" against a yes.
#include "translate/checks/negation_change.h"

#include <array>
#include <span>

#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/text/check_words.h"
#include "translate/text/negation/negation.h"

namespace tavro::translate {
namespace {

// Decides whether a translation reversed a sentence by comparing how often each side negates.
// negation_changed passes over equal folded texts, takes its counts from the pair functions for
// en-ko and ko-en or from one counter per language, and reports a change when one side negates
// explicitly and the other not even by implication. What the counts leave open goes to
// bare_no_check, which looks for an English "No" answering a Chinese or Japanese yes listed in the
// constant tables here.
struct Affirmatives {
  std::string_view code;
  NegationCounter counter;
  std::span<const std::string_view> yes;    // tried in this order
  std::span<const std::string_view> turns;  // "but", "so": the answer goes on past the yes
};

// 对 is passed over when a letter follows it directly, so forms such as 对的 and 对啊 need entries of
// their own.
constexpr auto kChineseYes = std::to_array<std::string_view>({
    "对对",
    "對對",
    "对的",
    "對的",
    "对啊",
    "對啊",
    "对呀",
    "對呀",
    "对",
    "對",
    "是的",
    "是啊",
    "好的",
    "好啊",
    "没错",
    "沒錯",
    "嗯",
});
constexpr auto kChineseTurns = std::to_array<std::string_view>({"不过", "不過", "但是", "可是", "所以"});
constexpr auto kJapaneseYes = std::to_array<std::string_view>({"はい", "ええ", "うん", "その通り", "そのとおり"});
constexpr auto kJapaneseTurns = std::to_array<std::string_view>({"でも", "ただ"});

const std::array<Affirmatives, 2> kAffirmatives = {{
    {"zh", negation_count_zh, kChineseYes, kChineseTurns},
    {"ja", negation_count_ja, kJapaneseYes, kJapaneseTurns},
}};

}  // namespace

bool bare_no_check(std::string_view source_code, std::string_view target_code, std::string_view source,
                   std::string_view translation) {
  if (target_code != "en") return false;
  const std::string_view answer = internal::skip_non_alphanumeric(translation);
  // Takes the leading run of letters and digits, stepping by whole characters: "No, we go." gives
  // end = 2 and "no", while "Nothing" gives "nothing" and is rejected below.
  std::size_t end = 0;
  while (end < answer.size()) {
    const internal::Char c = internal::first_char(answer.substr(end));
    if (!base::is_letter_or_digit(c.cp)) break;
    end += c.size;
  }
  const std::string first = base::to_lower(answer.substr(0, end));
  if (first != "no" && first != "nah" && first != "nope") return false;
  if (end < answer.size() && base::is_white_space(internal::first_char(answer.substr(end)).cp)) {
    return false;  // "No problem" is no answer
  }
  const Affirmatives* language = nullptr;
  for (const Affirmatives& a : kAffirmatives) {
    if (a.code == source_code) language = &a;
  }
  if (language == nullptr) return false;

  const std::string_view s = internal::skip_non_alphanumeric(source);
  for (std::string_view yes : language->yes) {
    if (!s.starts_with(yes)) continue;
    const std::string_view after = s.substr(yes.size());
    // Must come before the letter test: a turn written straight after the yes, as in 对但是, begins
    // with a letter and would be passed over there.
    if (internal::starts_with_one_of(after, language->turns)) return true;
    if (!after.empty() && base::is_letter_or_digit(internal::first_char(after).cp)) continue;  // 对 of 对不起
    const std::string_view rest = internal::skip_non_alphanumeric(after);
    // A yes that stands alone or leads into a turn settles the matter, whatever negation follows
    // the turn.
    if (rest.empty() || internal::starts_with_one_of(rest, language->turns)) return true;
    // Followed by punctuation and more text, 嗯 is not taken as a yes; alone or before a turn it
    // was accepted above.
    if (yes == "嗯") continue;
    // If the rest of the source negates, an English "No" can agree with it, so only a rest without
    // explicit negation counts as a reversal.
    return language->counter(rest).explicit_ == 0;
  }
  return false;
}

bool negation_changed(std::string_view source_code, std::string_view target_code, std::string_view source,
                      std::string_view translation) {
  if (folded_alnum(source) == folded_alnum(translation)) return false;  // nothing was translated
  std::pair<NegationCount, NegationCount> counts;
  if (source_code == "en" && target_code == "ko") {
    counts = negation_pair_en_ko(source, translation);
  } else if (source_code == "ko" && target_code == "en") {
    counts = negation_pair_ko_en(source, translation);
  } else {
    if (const NegationCounter count = negation_counter(source_code)) counts.first = count(source);
    if (const NegationCounter count = negation_counter(target_code)) counts.second = count(translation);
  }
  const auto& [s, t] = counts;
  // An implied negation matters only on the side without an explicit one, where it is enough to
  // prevent a report.
  if (s.explicit_ > 0 && t.explicit_ == 0 && t.implied == 0) return true;  // lost
  if (s.explicit_ == 0 && t.explicit_ > 0 && s.implied == 0) return true;  // added
  return bare_no_check(source_code, target_code, source, translation);
}

}  // namespace tavro::translate
