#include "translate/internal/similarity.h"

#include <cstddef>
#include <vector>

#include "base/text.h"

namespace tavro::translate::internal {
namespace {

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    out.push_back(c.value);
    at += c.size;
  }
  return out;
}

struct Range {
  std::size_t a_from, a_to, b_from, b_to;
};

}  // namespace

double similarity_ratio(std::string_view a_text, std::string_view b_text) {
  const std::vector<char32_t> a = code_points(a_text);
  const std::vector<char32_t> b = code_points(b_text);
  if (a.empty() && b.empty()) return 1.0;
  std::size_t matched = 0;
  std::vector<Range> todo{{0, a.size(), 0, b.size()}};
  std::vector<std::size_t> run(b.size() + 1), next(b.size() + 1);
  while (!todo.empty()) {
    const Range r = todo.back();
    todo.pop_back();
    // Longest common run: run[j + 1] is the length of the run ending at a[i], b[j]. Scanning i, then j, and
    // keeping only longer runs picks the one ending first in a, then first in b.
    std::size_t best = 0, best_a = 0, best_b = 0;
    std::fill(run.begin(), run.end(), 0);
    for (std::size_t i = r.a_from; i < r.a_to; ++i) {
      std::fill(next.begin(), next.end(), 0);
      for (std::size_t j = r.b_from; j < r.b_to; ++j) {
        if (a[i] != b[j]) continue;
        next[j + 1] = (j > r.b_from ? run[j] : 0) + 1;
        if (next[j + 1] > best) {
          best = next[j + 1];
          best_a = i + 1 - best;
          best_b = j + 1 - best;
        }
      }
      run.swap(next);
    }
    if (best == 0) continue;
    matched += best;
    todo.push_back({r.a_from, best_a, r.b_from, best_b});
    todo.push_back({best_a + best, r.a_to, best_b + best, r.b_to});
  }
  return 2.0 * static_cast<double>(matched) / static_cast<double>(a.size() + b.size());
}

}  // namespace tavro::translate::internal
