// GuessRecognizer: a fake recognizer for the one-microphone share's tests: detect_language answers through a
// function of the samples (none: no guess), and every call's sample count is kept. Transcribing gives one word
// with the answer's code. Safe to call from several threads.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::engine::testing {

using GuessAnswer = asr::AsrResult<std::optional<asr::LanguageGuess>>;

class GuessRecognizer final : public asr::Recognizer {
 public:
  explicit GuessRecognizer(std::function<GuessAnswer(std::span<const float>)> answer) : answer_(std::move(answer)) {}

  std::string describe() const override { return "Guess"; }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override {
    auto guess = detect_language(samples);
    asr::Transcript transcript;
    if (guess && *guess) transcript.words.push_back({.text = " [" + (*guess)->code + "]", .start = 0.0f});
    return transcript;
  }
  GuessAnswer detect_language(std::span<const float> samples) override {
    {
      std::lock_guard lock(mutex_);
      sizes_.push_back(samples.size());
    }
    return answer_ ? answer_(samples) : GuessAnswer(std::nullopt);
  }
  asr::DeviceSpeed speed() const override { return speed_; }

  // sizes: the sample counts of the detections so far.
  std::vector<std::size_t> sizes() const {
    std::lock_guard lock(mutex_);
    return sizes_;
  }
  asr::DeviceSpeed speed_ = asr::DeviceSpeed::RealTime;

 private:
  std::function<GuessAnswer(std::span<const float>)> answer_;
  mutable std::mutex mutex_;
  std::vector<std::size_t> sizes_;
};

// guess_of: an answer of `code` at `probability`.
inline std::function<GuessAnswer(std::span<const float>)> guess_of(std::string code, float probability) {
  return [code = std::move(code), probability](std::span<const float>) -> GuessAnswer {
    return asr::LanguageGuess{.code = code, .probability = probability};
  };
}

}  // namespace tavro::engine::testing
