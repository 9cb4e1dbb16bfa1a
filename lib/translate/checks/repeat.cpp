#include "translate/checks/repeat.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/common_runs.h"

namespace tavro::translate {
namespace {

constexpr std::size_t kMinRun = 5;

std::vector<std::uint32_t> symbols(std::string_view text) {
  std::vector<std::uint32_t> out;
  for (char32_t cp : alnum_chars(text)) out.push_back(static_cast<std::uint32_t>(cp));
  return out;
}

}  // namespace

std::vector<char32_t> alnum_chars(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (base::is_letter_or_digit(c.value)) out.push_back(c.value);
    at += c.size;
  }
  return out;
}

bool repeat_check(std::string_view text, std::span<const std::string> earlier) {
  const std::vector<std::uint32_t> t = symbols(text);
  if (t.size() < kMinRun) return false;
  std::vector<bool> covered(t.size(), false);
  for (const std::string& e : earlier) internal::mark_common_runs(t, symbols(e), kMinRun, covered);
  std::size_t set = 0;
  for (bool mark : covered) set += mark ? 1 : 0;
  return static_cast<double>(set) / static_cast<double>(t.size()) >= 0.5;
}

}  // namespace tavro::translate
