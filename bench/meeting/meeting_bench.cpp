// One final line taken by the meeting record while saving is on with the transcript, at 1,000, 5,000 and 20,000
// lines held, against a reference measured in the same run, in turns: write_file_atomic of the file's bytes
// alone, the floor of any whole-file rewrite ("ratio" = its time / ours).
//
// - FinalLine/<lines>: the record's newest line taken again (the file is rebuilt, serialised and rewritten).
//   Counters ms_per_line. Goal: ratio at least 0.15 (building and serialising the JSON cost a few times the
//   write itself).
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "base/files.h"
#include "meeting/record/notes_record.h"
#include "meeting/saved_notes/notes_file.h"
#include "support/turns.h"

namespace {

namespace meeting = tavro::app::meeting;
using nlohmann::json;

json line_payload(std::uint64_t id) {
  return {{"kind", "line"},
          {"id", id},
          {"source", "Let's look at the numbers for the second quarter before we move on to the launch plan."},
          {"target", "출시 계획으로 넘어가기 전에 2분기 수치를 살펴봅시다."},
          {"speaker", "Speaker 2"},
          {"via", "device"},
          {"lang", {{"source", "en"}, {"target", "ko"}}}};
}

void FinalLine(benchmark::State& state) {
  const auto lines = static_cast<std::uint64_t>(state.range(0));
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tavro-meeting-bench-" + std::to_string(lines));
  std::filesystem::create_directories(folder);
  tavro::app::MeetingNotesState record;
  record.meeting_start = 1767225600000;
  for (std::uint64_t id = 1; id <= lines; ++id) {
    (void)meeting::notes_take_event(record, line_payload(id), {.now_ms = 1});
  }
  if (meeting::notes_saving_turn(record, {.folder = folder, .on = true, .transcript = true}, 1)) {
    throw std::runtime_error("the saved-notes file could not be written");
  }
  const json newest = line_payload(lines);
  const std::string bytes = meeting::saved_notes_text(record, 1);
  const std::filesystem::path alone = folder / "reference.json";
  tavro::bench::Turns turns;
  for (auto _ : state) {
    turns.take([&] { benchmark::DoNotOptimize(meeting::notes_take_event(record, newest, {.now_ms = 2})); },
               [&] { benchmark::DoNotOptimize(tavro::base::write_file_atomic(alone, bytes)); });
  }
  if (record.error) throw std::runtime_error(*record.error);
  state.counters["ms_per_line"] = turns.ours_median() * 1e3;
  state.counters["reference_ms"] = turns.reference_median() * 1e3;
  const auto ratio = turns.ratio();
  tavro::bench::report(state, "write_file_atomic of the same bytes", ratio,
                       tavro::bench::at_least("ratio", ratio.median, 0.15));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(FinalLine)->Arg(1'000)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
