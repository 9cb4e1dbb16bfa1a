// Chinese negation: 不 没 别 勿 否 无 莫 非 未, with the A不A question form and the words that only look
// negative (不同, 不过, 对不起 ...) taken out first.
#include <array>

#include "translate/internal/chars.h"
#include "translate/text/negation/negation.h"

namespace tavro::translate {
namespace {

// Tag questions and comparisons: implied.
constexpr auto kImplied = std::to_array<std::string_view>({"不是吗", "不是嗎", "不合", "不如", "不变", "不變"});

constexpr auto kChineseNotNegative = std::to_array<std::string_view>({
    "不同",   "不一样", "不一樣", "无人机", "無人機", "是非",   "不过",   "不過",   "不错",   "不錯",     "不少",
    "不久",   "不断",   "不斷",   "不仅",   "不僅",   "差不多", "对不起", "對不起", "了不起", "不好意思", "不管",
    "不得不", "没错",   "沒錯",   "无论",   "無論",   "特别",   "特別",   "别人",   "別人",   "区别",     "區別",
    "分别",   "分別",   "告别",   "告別",   "级别",   "級別",   "个别",   "個別",   "识别",   "識別",     "类别",
    "類別",   "未来",   "未來",   "非常",   "是否",   "否则",   "否則",   "非洲",
});

bool is_negative_char(char32_t c) {
  switch (c) {
    case U'不':
    case U'没':
    case U'沒':
    case U'别':
    case U'別':
    case U'勿':
    case U'否':
    case U'无':
    case U'無':
    case U'莫':
    case U'非':
    case U'未': return true;
    default: return false;
  }
}

}  // namespace

NegationCount negation_count_zh(std::string_view text) {
  NegationCount count;
  std::string t(text);
  for (std::string_view phrase : kImplied) count.implied += static_cast<unsigned>(internal::mask_with_dot(t, phrase));
  for (std::string_view word : kChineseNotNegative) internal::mask_with_dot(t, word);

  const std::vector<internal::Char> c = internal::chars(t);
  const std::size_t n = c.size();
  const auto at = [&](std::size_t i) { return i < n ? c[i].cp : char32_t{0}; };
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t ch = c[i].cp;
    if (ch == U'不' || ch == U'没' || ch == U'沒') {
      // 是不是, 有没有: a question, not a negation
      const bool question = i > 0 && i + 1 < n && c[i - 1].cp >= 0x80 && c[i - 1].cp == c[i + 1].cp;
      ++(question ? count.implied : count.explicit_);
    } else if (ch == U'未') {
      const bool attributive = at(i + 2) == U'的' || (at(i + 3) == U'的' && !is_negative_char(at(i + 2)));
      ++(attributive ? count.implied : count.explicit_);
    } else if (is_negative_char(ch)) {
      ++count.explicit_;
    }
  }
  return count;
}

}  // namespace tavro::translate
