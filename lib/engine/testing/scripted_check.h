// ScriptedCheck: a check model for the other side's tests. Each stretch is told by its marker, the largest
// absolute sample value in it (fill a line with 1.0f, another with 2.0f; the silence between joined lines
// is 0): the marker's script gives the language guess, the transcription and how long each call takes on
// the manual clock. Calls are counted in a log shared with the test, since the model itself travels to the
// check thread and back.
//
//   auto script = std::make_shared<CheckScript>();
//   script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 안녕"}}};
//   auto model = std::make_unique<ScriptedCheck>(script, &clock);
#pragma once

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "base/clock.h"
#include "engine/testing/gate.h"

namespace tavro::engine::testing {

struct MarkerScript {
  std::optional<asr::LanguageGuess> guess;
  bool detect_fails = false;
  std::vector<asr::TimedWord> words;
  std::optional<float> score;  // the transcript's mean log-probability
  bool transcribe_fails = false;
  std::chrono::nanoseconds latency{0};  // each call moves the manual clock on by this
  bool throws = false;                  // detect_language and transcribe throw
  HoldGate* gate = nullptr;             // detect_language waits here
};

struct CheckScript {
  std::mutex mutex;
  std::map<float, MarkerScript> markers;
  int detects = 0;
  int transcribes = 0;
  std::vector<std::size_t> detect_sizes;
  std::vector<std::size_t> transcribe_sizes;
  std::vector<std::string> switched_to;
  std::vector<std::string> previous;
  std::vector<std::string> terms;
};

class ScriptedCheck final : public asr::Recognizer {
 public:
  ScriptedCheck(std::shared_ptr<CheckScript> script, base::ManualClock* clock)
      : script_(std::move(script)), clock_(clock) {}

  std::string describe() const override { return "ScriptedCheck"; }

  asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(std::span<const float> samples) override {
    MarkerScript rule = take(samples);
    {
      std::lock_guard lock(script_->mutex);
      ++script_->detects;
      script_->detect_sizes.push_back(samples.size());
    }
    if (rule.gate) rule.gate->enter_and_wait();
    if (rule.throws) throw std::runtime_error("the scripted model fell over");
    if (clock_) clock_->advance(rule.latency);
    if (rule.detect_fails) return std::unexpected(asr::AsrError::inference("detect failed"));
    return rule.guess;
  }

  asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override {
    MarkerScript rule = take(samples);
    {
      std::lock_guard lock(script_->mutex);
      ++script_->transcribes;
      script_->transcribe_sizes.push_back(samples.size());
    }
    if (rule.throws) throw std::runtime_error("the scripted model fell over");
    if (clock_) clock_->advance(rule.latency);
    if (rule.transcribe_fails) return std::unexpected(asr::AsrError::inference("decode failed"));
    return asr::Transcript{.words = rule.words, .mean_log_prob = rule.score};
  }

  asr::AsrResult<void> set_language(std::string_view language) override {
    std::lock_guard lock(script_->mutex);
    script_->switched_to.emplace_back(language);
    return {};
  }
  void set_previous(std::string_view, std::string_view previous) override {
    std::lock_guard lock(script_->mutex);
    script_->previous.emplace_back(previous);
  }
  void set_terms(std::span<const std::string> terms) override {
    std::lock_guard lock(script_->mutex);
    script_->terms.assign(terms.begin(), terms.end());
  }

 private:
  MarkerScript take(std::span<const float> samples) {
    float marker = 0;
    for (const float sample : samples) marker = std::max(marker, std::fabs(sample));
    std::lock_guard lock(script_->mutex);
    const auto it = script_->markers.find(marker);
    return it == script_->markers.end() ? MarkerScript{} : it->second;
  }

  std::shared_ptr<CheckScript> script_;
  base::ManualClock* clock_;
};

// filled: `count` samples of `marker`.
inline std::vector<float> filled(std::size_t count, float marker) { return std::vector<float>(count, marker); }

}  // namespace tavro::engine::testing
