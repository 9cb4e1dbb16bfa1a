#include <cstddef>

#include "base/text.h"
#include "privacy/internal/scan.h"

namespace tavro::app::privacy::internal {
namespace {

bool is_local(char32_t c) {
  return base::is_ascii_letter(c) || base::is_ascii_digit(c) || c == U'.' || c == U'_' || c == U'%' || c == U'+' ||
         c == U'-';
}
bool is_domain(char32_t c) { return base::is_ascii_letter(c) || base::is_ascii_digit(c) || c == U'.' || c == U'-'; }

// is_domain_name: two labels or more, none empty, the last of at least two letters.
bool is_domain_name(std::u32string_view domain) {
  std::size_t labels = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t dot = domain.find(U'.', from);
    const std::u32string_view label = domain.substr(from, dot == std::u32string_view::npos ? dot : dot - from);
    if (label.empty()) return false;
    ++labels;
    if (dot == std::u32string_view::npos) {
      if (labels < 2 || label.size() < 2) return false;
      for (const char32_t c : label) {
        if (!base::is_ascii_letter(c)) return false;
      }
      return true;
    }
    from = dot + 1;
  }
}

}  // namespace

std::vector<PersonalSpan> email_spans(std::u32string_view text) {
  std::vector<PersonalSpan> out;
  const std::size_t n = text.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (text[k] != U'@') continue;
    std::size_t a = k;
    while (a > 0 && is_local(text[a - 1])) --a;
    while (a < k && text[a] == U'.') ++a;  // leading dots are not part of the address
    if (a == k) continue;
    std::size_t b = k + 1;
    while (b < n && is_domain(text[b])) ++b;
    while (b > k + 1 && (text[b - 1] == U'.' || text[b - 1] == U'-')) --b;
    if (!is_domain_name(text.substr(k + 1, b - (k + 1)))) continue;
    out.push_back({.start = a, .end = b, .kind = PersonalKind::Email});
  }
  return out;
}

}  // namespace tavro::app::privacy::internal
