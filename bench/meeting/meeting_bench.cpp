// One final line taken by the meeting record while saving is on with the transcript, at 1,000, 5,000 and 20,000
// lines held, against a reference measured in the same run, in turns: write_file_atomic of the file's bytes
// alone, the floor of any whole-file rewrite ("ratio" = its time / ours).
//
// - FinalLine/<lines>: the record's newest line taken again (appended to the file's journal; the file is written
//   whole only when the journal has grown as large as it). Counters ms_per_line. Goal: ratio at least 0.15.
//   Measured: 0.01 to 0.05 ms a line at every size, ratios of 60 to 250; a whole rewrite at every line took
//   16, 28 and 84 ms (ratios 0.73, 0.40 and 0.12).
//
// The saved-meetings list over 200 saved meetings of 300 lines with their notes (about 200 kB each), against
// reading and parsing the same files alone (saved_notes_read of each), in turns:
// - SavedList/0: the list without a search text. Goal: ratio at least 0.8 (the entries add little).
// - SavedList/1: with a search text found in no file, so that every text of every file is lower-cased and
//   looked through. Goal: ratio at least 0.3.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/files.h"
#include "base/testing/temp_folder.h"
#include "meeting/commands/saved_list.h"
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
  const tavro::base::testing::TempFolder temp("tavro-meeting-bench");
  const std::filesystem::path& folder = temp.path();
  if (folder.empty()) throw std::runtime_error("no temporary folder");
  tavro::app::meeting::MeetingNotesState record;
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
}

BENCHMARK(FinalLine)->Arg(1'000)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

constexpr std::uint64_t kSavedMeetings = 200;
constexpr std::uint64_t kLinesPerMeeting = 300;

json notes_payload() {
  json topics = json::array();
  json decisions = json::array();
  json actions = json::array();
  for (std::uint64_t i = 1; i <= 6; ++i) {
    topics.push_back({{"title", "Second quarter numbers, part " + std::to_string(i)}, {"line", i * 40}});
    decisions.push_back({{"text", "Keep the budget as planned for item " + std::to_string(i)}, {"line", i * 40 + 3}});
    actions.push_back({{"task", "Send the revised plan to the team"},
                       {"owner", "Speaker 2"},
                       {"due", "Friday"},
                       {"line", i * 40 + 5}});
  }
  return {{"kind", "notes"},
          {"summary",
           {{"text", "The team went through the quarter's numbers and agreed to move the launch."},
            {"first_line", 1},
            {"last_line", kLinesPerMeeting}}},
          {"topics", topics},
          {"decisions", decisions},
          {"actions", actions}};
}

void SavedList(benchmark::State& state) {
  const bool search = state.range(0) != 0;
  const tavro::base::testing::TempFolder temp("tavro-saved-list-bench");
  const std::filesystem::path& folder = temp.path();
  if (folder.empty()) throw std::runtime_error("no temporary folder");
  std::vector<std::string> ids;
  for (std::uint64_t meeting_index = 0; meeting_index < kSavedMeetings; ++meeting_index) {
    tavro::app::meeting::MeetingNotesState record;
    record.meeting_start = 1767225600000 + meeting_index * 3'600'000;
    for (std::uint64_t id = 1; id <= kLinesPerMeeting; ++id) {
      (void)meeting::notes_take_event(record, line_payload(id), {.now_ms = 1});
    }
    (void)meeting::notes_take_event(record, notes_payload(), {.now_ms = 1});
    if (meeting::notes_saving_turn(record, {.folder = folder, .on = true, .transcript = true}, 1)) {
      throw std::runtime_error("a saved meeting could not be written");
    }
    ids.push_back(record.file->stem().string());
  }
  const std::string query = search ? meeting::notes_search_text("Quarterly Forecast") : std::string();
  tavro::bench::Turns turns;
  for (auto _ : state) {
    turns.take(
        [&] {
          const json meetings = meeting::saved_notes_search(folder, query);
          if (meetings.size() != (search ? 0 : kSavedMeetings)) throw std::runtime_error("the list is wrong");
          benchmark::DoNotOptimize(meetings);
        },
        [&] {
          for (const std::string& id : ids) benchmark::DoNotOptimize(meeting::saved_notes_read(folder, id));
        });
  }
  state.counters["ms_per_list"] = turns.ours_median() * 1e3;
  state.counters["reference_ms"] = turns.reference_median() * 1e3;
  const auto ratio = turns.ratio();
  tavro::bench::report(state, "saved_notes_read of every file", ratio,
                       tavro::bench::at_least("ratio", ratio.median, search ? 0.3 : 0.8));
}

BENCHMARK(SavedList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
