// Speech for tests and benchmarks: espeak-ng says a text into a temporary WAV file, sox turns it into 16 kHz mono
// floats with silence around it. Nothing is left behind in the temporary folder.
//
//   auto audio = tavro::vad::testing::spoken_samples("The quick brown fox.", {.lead_s = 1.0, .tail_s = 2.0});
//   if (!audio) GTEST_SKIP() << audio.error().message;
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace tavro::vad::testing {

struct SpeechOptions {
  double lead_s = 1.0;  // digital silence before the speech
  double tail_s = 2.0;  // and after it
  std::string voice = "en";
};

// spoken_samples: the text spoken at 16 kHz, mono, as floats in [−1, 1]. Fails with NotFound when espeak-ng or
// sox is missing, with Internal when either fails, and with Io when the temporary files cannot be handled.
[[nodiscard]] Result<std::vector<float>> spoken_samples(const std::string& text, const SpeechOptions& options = {});

// speech_onset: the index of the first sample whose magnitude exceeds `level`; samples.size() when none does.
std::size_t speech_onset(const std::vector<float>& samples, float level = 0.01f);

}  // namespace tavro::vad::testing
