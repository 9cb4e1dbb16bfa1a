// subtitles_add of one line while keeping is on, against a reference measured in the same run, in turns:
// subtitle_texts of the same cues, the SRT, the WebVTT and the side file built in memory and not written
// ("ratio" = its time / ours: the share of building the texts in a kept line, the rest being the three
// replacing writes).
//
// - KeptLine/<cues>: a keeper holding that many cues in a temporary folder takes one more line (a retranslation
//   of the last cue, so the count stays). Counters us_per_line, reference_us. Goal: ratio at least 0.25 (the
//   three writes cost at most three times the texts).
#include <cstdint>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "base/testing/temp_folder.h"
#include "support/turns.h"
#include "viewing/subtitles/subtitle_files.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace {

namespace fs = std::filesystem;
namespace viewing = tavro::app::viewing;
using nlohmann::json;

json heard(std::uint64_t id) {
  const double at = static_cast<double>(id) * 2.0;
  return {{"kind", "heard"}, {"id", id}, {"from", at}, {"to", at + 1.5}};
}
json line(std::uint64_t id, const std::string& target) {
  return {{"kind", "line"},
          {"id", id},
          {"source", "The second quarter went better than we planned, line " + std::to_string(id)},
          {"target", target},
          {"lang", {{"source", "en"}, {"target", "ko"}}}};
}

void KeptLine(benchmark::State& state) {
  const auto cues = static_cast<std::uint64_t>(state.range(0));
  const tavro::base::testing::TempFolder temp("tavro-bench-subtitles");
  if (temp.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path folder = temp / "subtitles";
  viewing::Keeper keeper;
  for (std::uint64_t id = 1; id <= cues; ++id) {
    (void)viewing::subtitles_add(keeper, heard(id), true, false, 1);
    (void)viewing::subtitles_add(keeper, line(id, "2분기는 계획보다 좋았습니다"), true, false, 1);
  }
  if (viewing::subtitles_switch(keeper, folder, true, true, 1)) state.SkipWithError("the first write failed");
  const tavro::app::viewing::SubtitleKeeper copy = keeper.copy();
  std::uint64_t turn = 0;
  tavro::bench::Turns turns;
  for (auto _ : state) {
    turns.take(
        [&] {
          benchmark::DoNotOptimize(
              viewing::subtitles_add(keeper, line(cues, "다시 " + std::to_string(++turn)), true, false, 2));
        },
        [&] { benchmark::DoNotOptimize(viewing::subtitle_texts(copy, 2)); });
  }
  state.counters["us_per_line"] = turns.ours_median() * 1e6;
  state.counters["reference_us"] = turns.reference_median() * 1e6;
  const auto ratio = turns.ratio();
  tavro::bench::report(state, "the three texts unwritten", ratio, tavro::bench::at_least("ratio", ratio.median, 0.25));
}

}  // namespace

BENCHMARK(KeptLine)->Arg(1'000)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
