// A page call of a command answered at once with two page keys (`merge_speakers`, {"retired", "kept"}) through
// dispatch_command, against a reference measured in the same run that calls the command's body directly with
// the two values and hands its result to the same reply sink. The ratio says what a call pays for the exact
// name lookup, the decoding of its keys by the table, the handler's context and the one reply; each of our
// calls also takes its own copy of the arguments, as the bridge hands over a freshly parsed value.
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/dispatch.h"
#include "core/testing/test_app.h"

namespace {

using nlohmann::json;
using namespace tavro::app;

__attribute__((noinline)) CommandResult merge_body(std::uint32_t retired, std::uint32_t kept) {
  benchmark::DoNotOptimize(retired);
  benchmark::DoNotOptimize(kept);
  return nullptr;
}

template <class F>
double seconds_for(std::size_t rounds, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t r = 0; r < rounds; ++r) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ours in the benchmark's loop, then the reference as many times with the same kind of loop.
template <class Ours, class Reference>
void against(benchmark::State& state, Ours&& ours, Reference&& reference) {
  std::size_t rounds = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ours();
    ++rounds;
  }
  const double ours_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double reference_seconds = seconds_for(rounds, reference);
  state.counters["us_per_call"] = ours_seconds * 1e6 / static_cast<double>(rounds);
  state.counters["reference_us_per_call"] = reference_seconds * 1e6 / static_cast<double>(rounds);
  state.counters["vs_reference"] = reference_seconds > 0 ? ours_seconds / reference_seconds : 0;
}

void BM_DispatchAtOnceTwoKeys(benchmark::State& state) {
  tavro::app::testing::TestApp t;
  App& app = t.make_with(tavro::settings::settings_default());
  CommandHandlers handlers;
  if (!handlers.add({"merge_speakers", [](const CommandContext& call) {
                       return merge_body(call.args.u32("retired"), call.args.u32("kept"));
                     }})) {
    state.SkipWithError("the handler was refused");
    return;
  }
  const std::uint32_t retired = 3;
  const std::uint32_t kept = 1;
  const json args = {{"retired", retired}, {"kept", kept}};
  std::size_t answered = 0;
  const tavro::app::InvokeReply::Sink sink = [&answered](tavro::Result<json> reply) {
    answered += reply.has_value() ? 1 : 0;
  };
  against(
      state,
      [&] {
        benchmark::DoNotOptimize(dispatch_command(
            app, {"merge_speakers", CallArguments{args}, "captions", InvokeReply("merge_speakers", sink)}, handlers));
      },
      [&] { sink(merge_body(retired, kept)); });
  if (answered != 2 * static_cast<std::size_t>(state.iterations())) state.SkipWithError("a call went unanswered");
}

BENCHMARK(BM_DispatchAtOnceTwoKeys);

}  // namespace

BENCHMARK_MAIN();
