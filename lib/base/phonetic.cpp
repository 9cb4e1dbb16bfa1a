#include "base/phonetic.h"

#include <utility>
#include <vector>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::base {
namespace {

// The digit of a coded letter, 'h' for the letters that keep the previous code, 0 for everything else.
char code_of(char32_t cp) {
  switch (cp) {
    case 'b':
    case 'f':
    case 'p':
    case 'v': return '1';
    case 'c':
    case 'g':
    case 'j':
    case 'k':
    case 'q':
    case 's':
    case 'x':
    case 'z': return '2';
    case 'd':
    case 't': return '3';
    case 'l': return '4';
    case 'm':
    case 'n': return '5';
    case 'r': return '6';
    case 'h':
    case 'w': return 'h';
    default: return 0;
  }
}

struct Run {
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t length = 0;
};

// The longest common run of a and b, the first in scanning order among the longest. Runs are counted by
// where they end, one row of a at a time; for runs of one length the order of their ends is the order of
// their starts, so a strictly longer run is the only one that replaces the best.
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

}  // namespace

std::string sound_code(std::string_view text) {
  std::string code;
  char previous = 0;
  std::string lowered;
  for (std::size_t at = 0; at < text.size() && code.size() < 4;) {
    const CodePoint c = next_code_point(text, at);
    at += c.size;
    lowered.clear();
    append_lower(lowered, c.value);
    for (std::size_t i = 0; i < lowered.size() && code.size() < 4;) {
      const CodePoint l = next_code_point(lowered, i);
      i += l.size;
      const char digit = code_of(l.value);
      if (digit == 'h') continue;
      if (digit != 0 && digit != previous) code.push_back(digit);
      previous = digit;
    }
  }
  return code;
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

double similarity_ratio(std::string_view a_text, std::string_view b_text) {
  const std::u32string a = code_points(a_text);
  const std::u32string b = code_points(b_text);
  if (a.empty() && b.empty()) return 1.0;
  return 2.0 * static_cast<double>(common_run_count(a, b)) / static_cast<double>(a.size() + b.size());
}

}  // namespace tavro::base
