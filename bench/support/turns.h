// Our code against a reference in turns: every turn times one run of each side, the side that goes first
// changing from turn to turn (A B, B A, A B ...), so that a machine whose load changes slows both alike. Each turn
// gives one ratio; the report is their median with the quartiles as its spread, the reference it was measured
// against and the goal it is held to.
//
//   tavro::bench::Turns turns;                       // wall clock; Clock::Thread for one thread's CPU time
//   for (auto _ : state) turns.take([&] { ours(); }, [&] { reference(); });
//   const auto ratio = turns.ratio();                // reference time / our time: above 1, ours is faster
//   tavro::bench::report(state, "libsoxr MQ", ratio, tavro::bench::at_least("ratio", ratio.median, 1.2));
//
// Counters: ratio (the median), ratio_lo and ratio_hi (the first and third quartiles). The label names the
// reference and the goal, and says whether this run met it.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace tavro::bench {

// Clock: Wall for work that waits on other threads or processes; Thread for work that runs on the calling
// thread alone, which the rest of a busy machine then disturbs less.
enum class Clock { Wall, Thread };

inline double seconds_now(Clock clock) {
  if (clock == Clock::Wall) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Spread: the median of some values with their first and third quartiles (linear interpolation).
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

inline Spread spread_of(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) {
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
  };
  return {at(0.5), at(0.25), at(0.75)};
}

class Turns {
 public:
  explicit Turns(Clock clock = Clock::Wall) : clock_(clock) {}

  // take: one turn: `ours` and `reference` timed once each, in the order this turn's number gives.
  template <class Ours, class Reference>
  void take(Ours&& ours, Reference&& reference) {
    double ours_s = 0;
    double reference_s = 0;
    if (ours_.size() % 2 == 0) {
      ours_s = time(ours);
      reference_s = time(reference);
    } else {
      reference_s = time(reference);
      ours_s = time(ours);
    }
    ours_.push_back(ours_s);
    reference_.push_back(reference_s);
  }

  // add: a turn timed by the caller (for sides that take turns of their own).
  void add(double ours_s, double reference_s) {
    ours_.push_back(ours_s);
    reference_.push_back(reference_s);
  }

  std::size_t count() const { return ours_.size(); }
  const std::vector<double>& ours() const { return ours_; }
  const std::vector<double>& reference() const { return reference_; }
  // ours_median / reference_median: the median time of one side's turns, in seconds.
  double ours_median() const { return spread_of(ours_).median; }
  double reference_median() const { return spread_of(reference_).median; }

  // ratio: reference time / our time per turn (above 1, ours is faster).
  Spread ratio() const {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours_.size(); ++i) {
      if (ours_[i] > 0) ratios.push_back(reference_[i] / ours_[i]);
    }
    return spread_of(std::move(ratios));
  }

 private:
  template <class F>
  double time(F& f) {
    const double start = seconds_now(clock_);
    f();
    return seconds_now(clock_) - start;
  }

  Clock clock_;
  std::vector<double> ours_;
  std::vector<double> reference_;
};

// calls_in_turns: the usual shape of a benchmark of one call: every iteration is a turn of `rounds` calls of each
// side, so that a turn is long beside the clock's own cost. Counters us_per_call and reference_us_per_call (medians);
// returns the turns for the report.
template <class Ours, class Reference>
Turns calls_in_turns(benchmark::State& state, std::size_t rounds, Ours&& ours, Reference&& reference,
                     Clock clock = Clock::Wall) {
  Turns turns(clock);
  for (auto _ : state) {
    turns.take(
        [&] {
          for (std::size_t r = 0; r < rounds; ++r) ours();
        },
        [&] {
          for (std::size_t r = 0; r < rounds; ++r) reference();
        });
  }
  state.counters["us_per_call"] = turns.ours_median() * 1e6 / static_cast<double>(rounds);
  state.counters["reference_us_per_call"] = turns.reference_median() * 1e6 / static_cast<double>(rounds);
  return turns;
}

// Goal: what a benchmark is held to, as text ("ratio >= 1.2"), and whether this run met it.
struct Goal {
  std::string text;
  bool met = true;
};

inline std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

inline Goal at_least(std::string_view what, double value, double bound) {
  return {std::string(what) + " >= " + number_text(bound), value >= bound};
}

inline Goal at_most(std::string_view what, double value, double bound) {
  return {std::string(what) + " <= " + number_text(bound), value <= bound};
}

// no_goal: a comparison reported for what it shows, with nothing to meet.
inline Goal no_goal() { return {"none", true}; }

// both: a goal of two parts, met when both are.
inline Goal both(const Goal& a, const Goal& b) { return {a.text + " and " + b.text, a.met && b.met}; }

// label: the label "vs <reference>; goal <goal>: met|MISSED" alone, for a check that is no ratio.
inline void label(benchmark::State& state, std::string_view reference, const Goal& goal) {
  std::string text = "vs " + std::string(reference) + "; goal " + goal.text;
  if (goal.text != "none") text += goal.met ? ": met" : ": MISSED";
  state.SetLabel(text);
}

// report: the ratio counters and the label.
inline void report(benchmark::State& state, std::string_view reference, const Spread& ratio, const Goal& goal) {
  state.counters["ratio"] = ratio.median;
  state.counters["ratio_lo"] = ratio.low;
  state.counters["ratio_hi"] = ratio.high;
  label(state, reference, goal);
}

}  // namespace tavro::bench
