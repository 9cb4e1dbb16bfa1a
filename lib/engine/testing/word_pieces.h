// Recognizer word pieces written as a table: a text, its start in seconds and its score, if any.
//
//   const auto words = testing::pieces({{" well", 0.0f, -0.3f}, {" then", 0.4f, std::nullopt}});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::engine::testing {

struct Piece {
  std::string text;
  float start = 0;
  std::optional<float> confidence;
};

inline std::vector<asr::TimedWord> pieces(std::vector<Piece> list) {
  std::vector<asr::TimedWord> out;
  for (auto& piece : list) out.push_back({.text = piece.text, .start = piece.start, .confidence = piece.confidence});
  return out;
}

}  // namespace tavro::engine::testing
