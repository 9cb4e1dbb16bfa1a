// The terms of the saved meetings for the term suggestions, over 20 saved meetings of 2,000 lines each, against a
// reference measured in the same run, in turns ("ratio" = its time / ours):
//
// - Cold: meeting_terms_read of the 20 files (each read, its strings gathered, the term finder run on every
//   string) against reading the same files with saved_notes_read and gathering their strings alone, so the
//   ratio is the share of the whole that is not the term finder (about a quarter on a dev build). Goal: ratio at
//   least 0.1.
// - Warm: MeetingTermCache::terms with the content stored (the folder and listing compared, the terms copied)
//   against the comparison alone. Goal: ratio at least 0.2 (the copy of the few terms costs about as much as
//   comparing the 20 stamps).
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/testing/temp_folder.h"
#include "context/terms/recent_saved_notes.h"
#include "context/terms/term_suggest.h"
#include "context/terms/testing/saved_meetings.h"
#include "meeting/saved_notes/notes_file.h"
#include "support/turns.h"

namespace {

namespace fs = std::filesystem;
namespace terms = tavro::app::context::terms;
namespace meeting = tavro::app::meeting;

constexpr int kMeetings = 20;
constexpr int kLines = 2'000;

// A notes folder of kMeetings saved meetings of kLines lines, their words and terms varying from line to line.
void write_meetings(const fs::path& folder) {
  if (folder.empty()) throw std::runtime_error("no temporary folder");
  const std::vector<std::string> names = {"Zeta Labs", "Minsu Kim", "Kubernetes", "GraphQL", "Acme Corp", "Terraform"};
  for (int m = 0; m < kMeetings; ++m) {
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
      const std::string& a = names[(i + m) % names.size()];
      const std::string& b = names[(i * 7 + 3) % names.size()];
      lines.push_back("We asked " + a + " about the Q" + std::to_string(i % 4 + 1) + " plan, and " + b +
                      " sends the numbers for item " + std::to_string(i) + " by Friday.");
    }
    tavro::app::testing::saved_meeting_write(folder, 1'700'000'000'000 + static_cast<std::uint64_t>(m), lines);
  }
}

std::size_t strings_alone(const fs::path& folder, const std::vector<terms::NotesFileStamp>& listing) {
  std::size_t count = 0;
  for (const terms::NotesFileStamp& file : listing) {
    auto saved = meeting::saved_notes_read(folder, file.id);
    if (!saved) continue;
    std::vector<std::string> texts;
    for (const char* key : {"notes", "marks", "transcript"}) {
      if (const auto at = saved->find(key); at != saved->end()) meeting::json_strings(*at, texts);
    }
    count += texts.size();
  }
  return count;
}

void Cold(benchmark::State& state) {
  const tavro::base::testing::TempFolder temp("tavro-context-bench");
  const fs::path& folder = temp.path();
  write_meetings(folder);
  const std::vector<terms::NotesFileStamp> listing = terms::recent_saved_notes(folder);
  if (listing.size() != kMeetings) throw std::runtime_error("the saved meetings were not written");
  tavro::bench::Turns turns;
  for (auto _ : state) {
    turns.take([&] { benchmark::DoNotOptimize(terms::meeting_terms_read(folder, listing)); },
               [&] { benchmark::DoNotOptimize(strings_alone(folder, listing)); });
  }
  state.counters["ms_per_scan"] = turns.ours_median() * 1e3;
  state.counters["reference_ms"] = turns.reference_median() * 1e3;
  const auto ratio = turns.ratio();
  tavro::bench::report(state, "reading the files and gathering their strings", ratio,
                       tavro::bench::at_least("ratio", ratio.median, 0.1));
}

void Warm(benchmark::State& state) {
  const tavro::base::testing::TempFolder temp("tavro-context-bench");
  const fs::path& folder = temp.path();
  write_meetings(folder);
  const std::vector<terms::NotesFileStamp> listing = terms::recent_saved_notes(folder);
  terms::MeetingTermCache cache;
  if (cache.terms(folder, listing).empty()) throw std::runtime_error("the saved meetings gave no terms");
  const std::vector<terms::NotesFileStamp> stored = listing;
  const fs::path stored_folder = folder;
  tavro::bench::Turns turns = tavro::bench::calls_in_turns(
      state, 100, [&] { benchmark::DoNotOptimize(cache.terms(folder, listing)); },
      [&] { benchmark::DoNotOptimize(stored_folder == folder && stored == listing); });
  const auto ratio = turns.ratio();
  tavro::bench::report(state, "the cache's comparison alone", ratio,
                       tavro::bench::at_least("ratio", ratio.median, 0.2));
}

BENCHMARK(Cold)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Warm)->Unit(benchmark::kMillisecond);

}  // namespace
