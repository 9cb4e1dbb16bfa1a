// A recognizer's timed words written as a table: each text with its start in seconds and its score, if any.
//
//   const auto words = testing::scored_words({{" well", 0.0f, -0.3f}, {" then", 0.4f, std::nullopt}});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::engine::testing {

struct ScoredText {
  std::string text;
  float start = 0;
  std::optional<float> confidence;
};

inline std::vector<asr::TimedWord> scored_words(std::vector<ScoredText> list) {
  std::vector<asr::TimedWord> out;
  for (auto& word : list) out.push_back({.text = word.text, .start = word.start, .confidence = word.confidence});
  return out;
}

}  // namespace tavro::engine::testing
