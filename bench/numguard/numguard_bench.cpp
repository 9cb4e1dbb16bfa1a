// numbers_check per caption line on generated English lines (short, typical, and a 10 kB worst case), in
// microseconds per line, against a reference measured in the same run: a bare digit guard that pulls the
// ASCII digit runs out of both texts and looks each source run up among the translation's. The ratio says
// what the full reading (words, units, codes, times, money) costs over the least a number check must do.
#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "numguard/check.h"
#include "numguard/lang/en_source.h"
#include "numguard/lang/en_target.h"

namespace {

using namespace tavro::numguard;

struct Pair {
  std::string source;
  std::string translation;
};

const std::vector<std::string> kNumbers = {"3",
                                           "1,500",
                                           "2.5 hours",
                                           "five minutes",
                                           "v2.1",
                                           "twenty-five",
                                           "3 pm",
                                           "15:30",
                                           "$20",
                                           "5 euros",
                                           "10%",
                                           "2 million",
                                           "3rd",
                                           "1984",
                                           "12 dollars",
                                           "half an hour",
                                           "one hundred and five",
                                           "at 7 in the morning",
                                           "May 5",
                                           "3.14",
                                           "0.5",
                                           "42"};
const std::vector<std::string> kWords = {"the",    "meeting", "starts", "we",      "need",   "about",  "people",
                                         "budget", "for",     "next",   "quarter", "and",    "please", "send",
                                         "it",     "to",      "team",   "by",      "report", "shows",  "growth",
                                         "of",     "in",      "our",    "plan"};

// A line of `words` words with a number phrase every `every` words; the translation keeps most phrases,
// changes some and turns a few bare numbers into times or money, so the check does all of its passes.
Pair make_pair(std::mt19937& rng, std::size_t words, std::size_t every) {
  Pair p;
  for (std::size_t i = 0; i < words; ++i) {
    const bool number = i % every == every - 1;
    std::string piece = number ? kNumbers[rng() % kNumbers.size()] : kWords[rng() % kWords.size()];
    std::string rendered = piece;
    if (number) {
      const unsigned roll = rng() % 10;
      if (roll == 0) rendered = kNumbers[rng() % kNumbers.size()];
      if (roll == 1) rendered = piece + " pm";
      if (roll == 2) rendered = piece + " euros";
    }
    if (i > 0) {
      p.source += ' ';
      p.translation += ' ';
    }
    p.source += piece;
    p.translation += rendered;
  }
  p.source += '.';
  p.translation += '.';
  return p;
}

std::vector<Pair> corpus(std::size_t lines, std::size_t words, std::size_t every) {
  std::mt19937 rng(7);
  std::vector<Pair> out;
  for (std::size_t i = 0; i < lines; ++i) out.push_back(make_pair(rng, words, every));
  return out;
}

// The reference: digit runs of both texts, each source run looked for among the translation's.
std::size_t digit_guard(std::string_view source, std::string_view translation) {
  const auto runs = [](std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] < '0' || text[i] > '9') {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      out.push_back(text.substr(i, j - i));
      i = j;
    }
    return out;
  };
  const std::vector<std::string_view> from = runs(source);
  const std::vector<std::string_view> to = runs(translation);
  std::size_t missing = 0;
  for (std::string_view run : from) {
    bool found = false;
    for (std::string_view other : to) found = found || other == run;
    missing += found ? 0 : 1;
  }
  return missing;
}

template <class F>
double seconds_for(std::size_t rounds, const std::vector<Pair>& lines, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t r = 0; r < rounds; ++r) {
    for (const Pair& p : lines) f(p);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(benchmark::State& state, const std::vector<Pair>& lines) {
  std::size_t rounds = 0;
  double ours = 0;
  for (auto _ : state) {
    ours += seconds_for(1, lines, [](const Pair& p) {
      benchmark::DoNotOptimize(numbers_check(p.source, p.translation, kEnglishSourceReader, kEnglishTargetReader));
    });
    ++rounds;
  }
  const double reference =
      seconds_for(rounds, lines, [](const Pair& p) { benchmark::DoNotOptimize(digit_guard(p.source, p.translation)); });
  const double per_line = 1e6 / static_cast<double>(rounds * lines.size());
  std::size_t bytes = 0;
  for (const Pair& p : lines) bytes += p.source.size();
  state.counters["bytes_per_line"] = static_cast<double>(bytes) / static_cast<double>(lines.size());
  state.counters["us_per_line"] = ours * per_line;
  state.counters["reference_us_per_line"] = reference * per_line;
  state.counters["vs_reference"] = reference > 0 ? ours / reference : 0;
}

void BM_NumbersCheckShort(benchmark::State& state) {
  static const std::vector<Pair> lines = corpus(200, 6, 3);
  run(state, lines);
}
void BM_NumbersCheckTypical(benchmark::State& state) {
  static const std::vector<Pair> lines = corpus(200, 22, 6);
  run(state, lines);
}
void BM_NumbersCheckWorst10k(benchmark::State& state) {
  static const std::vector<Pair> lines = corpus(4, 1800, 3);
  run(state, lines);
}

BENCHMARK(BM_NumbersCheckShort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersCheckTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersCheckWorst10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
