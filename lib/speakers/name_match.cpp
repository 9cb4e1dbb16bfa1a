#include "speakers/name_match.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/unicode.h"
#include "speakers/internal/text.h"
#include "speakers/internal/word_lists.h"

namespace tavro::speakers {
namespace {

char fold_digit(char32_t c) {
  switch (c) {
    case U'b':
    case U'f':
    case U'p':
    case U'v': return '1';
    case U'c':
    case U'g':
    case U'j':
    case U'k':
    case U'q':
    case U's':
    case U'x':
    case U'z': return '2';
    case U'd':
    case U't': return '3';
    case U'l': return '4';
    case U'm':
    case U'n': return '5';
    case U'r': return '6';
    default: return 0;
  }
}

// The longest common run of a and b: (start in a, start in b, length), the first in scanning order among the
// longest. Runs are counted by where they end, one row of a at a time; for runs of one length the order of their
// ends is the order of their starts, so a strictly longer run is the only one that replaces the best.
struct Run {
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t length = 0;
};

Run longest_run(std::u32string_view a, std::u32string_view b) {
  Run best;
  std::vector<std::size_t> previous(b.size() + 1, 0);
  std::vector<std::size_t> current(b.size() + 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      current[j + 1] = a[i] == b[j] ? previous[j] + 1 : 0;
      if (current[j + 1] > best.length) best = {i + 1 - current[j + 1], j + 1 - current[j + 1], current[j + 1]};
    }
    std::swap(previous, current);
  }
  return best;
}

double ratio(std::string_view a_lower, std::string_view b_lower) {
  const std::u32string a = internal::chars(a_lower);
  const std::u32string b = internal::chars(b_lower);
  if (a.empty() && b.empty()) return 1.0;
  return 2.0 * static_cast<double>(common_run_count(a, b)) / static_cast<double>(a.size() + b.size());
}

}  // namespace

std::string text_fold(std::string_view text) {
  std::string key;
  char last = 0;
  for (char32_t c : internal::chars(internal::lower(text))) {
    if (key.size() == 4) break;
    const char digit = fold_digit(c);
    if (digit != 0) {
      if (digit != last) key.push_back(digit);
      last = digit;
    } else if (c != U'h' && c != U'w') {
      last = 0;
    }
  }
  return key;
}

std::size_t common_run_count(std::u32string_view a, std::u32string_view b) {
  // The halves left to do, on a stack instead of recursion: a long text cannot exhaust the call stack.
  std::vector<std::pair<std::u32string_view, std::u32string_view>> pending = {{a, b}};
  std::size_t count = 0;
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (x.empty() || y.empty()) continue;
    const Run run = longest_run(x, y);
    if (run.length == 0) continue;
    count += run.length;
    pending.emplace_back(x.substr(0, run.a), y.substr(0, run.b));
    pending.emplace_back(x.substr(run.a + run.length), y.substr(run.b + run.length));
  }
  return count;
}

double name_similarity(std::string_view a, std::string_view b) {
  const std::string la = internal::lower(a);
  const std::string lb = internal::lower(b);
  const double r = ratio(la, lb);
  return text_fold(la) == text_fold(lb) ? std::max(r, 0.9) : r;
}

bool name_matches(std::string_view candidate, std::string_view known) {
  const std::string lc = internal::lower(candidate);
  const std::string lk = internal::lower(known);
  if (lc == lk) return true;
  if (!internal::starts_upper(candidate)) return false;
  if (internal::chars(lc).size() < 3 || internal::in_list(internal::kStopWords, lc) ||
      internal::in_list(internal::kNotNames, lc)) {
    return false;
  }
  const std::string fc = text_fold(lc);
  if (fc != text_fold(lk)) return false;
  if (lc.empty() && lk.empty()) return true;
  return ratio(lc, lk) >= 0.75;
}

bool name_like(std::span<const std::string> names, std::string_view word) {
  const std::string_view stripped = internal::strip_possessive(word);
  if (stripped.empty() || !internal::starts_upper(stripped)) return false;
  const std::string lowered = internal::lower(stripped);
  if (internal::in_list(internal::kFirstPerson, lowered) || internal::in_list(internal::kStopWords, lowered) ||
      internal::in_list(internal::kGreetings, lowered) || internal::in_list(internal::kFillers, lowered)) {
    return false;
  }
  for (const std::string& name : names) {
    std::string_view rest = name;
    while (!(rest = internal::trim_start(rest)).empty()) {
      std::size_t end = 0;
      while (end < rest.size()) {
        const auto cp = base::next_code_point(rest, end);
        if (base::is_white_space(cp.value)) break;
        end += cp.size;
      }
      if (name_matches(stripped, rest.substr(0, end))) return false;
      rest = rest.substr(end);
    }
  }
  return true;
}

}  // namespace tavro::speakers
