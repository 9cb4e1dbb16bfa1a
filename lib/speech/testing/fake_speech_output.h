// FakeSpeechOutput: a speaking engine for tests that only counts how often it was told to play aloud. Any
// thread.
#pragma once

#include <atomic>
#include <cstddef>

#include "speech/speech_output.h"

namespace tavro::speech::testing {

class FakeSpeechOutput final : public SpeechOutput {
 public:
  void speech_output_play_aloud() override { play_aloud_calls.fetch_add(1); }

  std::atomic<std::size_t> play_aloud_calls{0};
};

}  // namespace tavro::speech::testing
