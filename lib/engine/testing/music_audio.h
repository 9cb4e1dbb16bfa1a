// Test support for the music test: held notes (six falling harmonics each) to lay under a recording of speech.
//
//   std::vector<float> audio = *vad::testing::spoken_samples("We shipped it.");
//   lay_under(audio, held_notes(audio.size(), {261.63, 329.63, 392.0}, 0.05f));   // a C major chord
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace tavro::engine::testing {

// held_notes: `n` samples at 16 kHz of the notes (their fundamentals in Hz) held together, each at `level`.
inline std::vector<float> held_notes(std::size_t n, std::initializer_list<double> notes, float level) {
  std::vector<float> out(n, 0.0f);
  for (const double f0 : notes) {
    for (std::size_t i = 0; i < n; ++i) {
      double v = 0.0;
      for (int h = 1; h <= 6; ++h)
        v += std::sin(2.0 * std::numbers::pi * f0 * h * static_cast<double>(i) / 16000.0) / h;
      out[i] += static_cast<float>(level * v);
    }
  }
  return out;
}

// lay_under: adds `bed` to `audio`, as far as both reach.
inline void lay_under(std::vector<float>& audio, const std::vector<float>& bed) {
  for (std::size_t i = 0; i < std::min(audio.size(), bed.size()); ++i) audio[i] += bed[i];
}

}  // namespace tavro::engine::testing
