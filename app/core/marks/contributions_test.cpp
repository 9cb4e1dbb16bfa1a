#include "core/marks/contributions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

Candidate candidate_line(std::string source, std::string translation,
                         std::optional<std::string> correction = std::nullopt) {
  return {.source = std::move(source),
          .translation = std::move(translation),
          .source_language = "ko",
          .target_language = "en",
          .correction = std::move(correction),
          .model_id = "base"};
}

// Each step marks one line and checks the count answered and the corrections waiting.
struct Step {
  const char* what;
  bool enabled;
  Candidate candidate;
  std::size_t held;
  std::vector<std::optional<std::string>> corrections;
};

TEST(CandidateStore, MarksAreMergedDroppedOrEmptiedAsTheSettingAndTheTextsSay) {
  const std::vector<Step> steps = {
      {"a first line", true, candidate_line("안녕", "Hi"), 1, {std::nullopt}},
      {"a translation of spaces only", true, candidate_line("안녕하세요", "   "), 1, {std::nullopt}},
      {"a source of white space only", true, candidate_line("\u3000\t", "Hello"), 1, {std::nullopt}},
      {"the same line with a correction", true, candidate_line("안녕", "Hi", "Hello"), 1, {"Hello"}},
      {"the same line without one keeps it", true, candidate_line("안녕", "Hi"), 1, {"Hello"}},
      {"a newer correction replaces it", true, candidate_line("안녕", "Hi", "Hello there"), 1, {"Hello there"}},
      {"untrimmed texts are another line", true, candidate_line("안녕 ", "Hi"), 2, {"Hello there", std::nullopt}},
      {"off empties the store", false, candidate_line("새 줄", "New line"), 0, {}},
      {"on again starts empty", true, candidate_line("새 줄", "New line"), 1, {std::nullopt}},
  };
  Guarded<CandidateStore> store;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(candidate_record(store, step.enabled, step.candidate), step.held);
    EXPECT_EQ(candidates_count(store), step.held);
    std::vector<std::optional<std::string>> corrections;
    for (const Candidate& c : candidates_snapshot(store)) corrections.push_back(c.correction);
    EXPECT_EQ(corrections, step.corrections);
  }
}

TEST(CandidateStore, TheMergedLineKeepsItsLanguagesAndModel) {
  Guarded<CandidateStore> store;
  (void)candidate_record(store, true, candidate_line("안녕", "Hi"));
  Candidate again = candidate_line("안녕", "Hi", "Hello");
  again.source_language = "ja";
  again.model_id = "tavro";
  (void)candidate_record(store, true, again);
  EXPECT_EQ(candidates_snapshot(store), std::vector<Candidate>{candidate_line("안녕", "Hi", "Hello")});
}

TEST(CandidateStore, The501stLinePushesOutTheOldest) {
  Guarded<CandidateStore> store;
  for (std::size_t i = 0; i < kCandidatesMost; ++i) {
    ASSERT_EQ(candidate_record(store, true, candidate_line("줄 " + std::to_string(i), "line")), i + 1);
  }
  EXPECT_EQ(candidate_record(store, true, candidate_line("줄 500", "line")), kCandidatesMost);
  const std::vector<Candidate> held = candidates_snapshot(store);
  ASSERT_EQ(held.size(), kCandidatesMost);
  EXPECT_EQ(held.front().source, "줄 1");
  EXPECT_EQ(held.back().source, "줄 500");
  candidates_clear(store);
  EXPECT_EQ(candidates_count(store), 0u);
}

}  // namespace
}  // namespace tavro::app::core
