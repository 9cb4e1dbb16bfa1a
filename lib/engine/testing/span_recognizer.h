// Test support for recognition by position in the session: a recognizer that answers by the samples' place in
// the session rather than by their sound, so a test scripts what each stretch is heard as, which stretches
// fail and how long each reading takes on a manual clock.
//
//   auto recognizer = std::make_unique<SpanRecognizer>();
//   recognizer->clock = &clock;
//   recognizer->rules.push_back({.from = 0, .to = 51200, .words = said({{" we", 0.0f}, {" shipped", 0.4f}})});
//   ... run the loop ...
//   EXPECT_EQ(recognizer->count(/*partial=*/false), 1);
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "asr/recognizer.h"
#include "base/clock.h"

namespace tavro::engine::testing {

// SpanRecognizer: answers by sample range. Each call is logged; a rule whose range holds the stretch's middle
// gives its words (or its failure) and moves the manual clock on by its latency. It detects every stretch as
// `detected` (none by default), freely or among languages, and notes each language it is switched to.
class SpanRecognizer final : public asr::Recognizer {
 public:
  struct Rule {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::vector<asr::TimedWord> words;
    bool fails = false;
    std::chrono::milliseconds latency{0};
  };
  struct Call {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool partial = false;
    std::string language;  // the language last switched to, empty before any switch
  };
  std::vector<Rule> rules;
  std::vector<Call> calls;
  base::ManualClock* clock = nullptr;
  bool local = true;  // in_process: whether it gives early results

  std::string describe() const override { return "SpanRecognizer"; }
  bool in_process() const override { return local; }
  void set_terms(std::span<const std::string> given) override { terms.assign(given.begin(), given.end()); }
  std::vector<std::string> terms;
  std::optional<asr::LanguageGuess> detected;
  std::vector<std::string> switched_to;
  asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(std::span<const float>) override {
    return detected;
  }
  asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language_among(std::span<const float>,
                                                                          std::span<const std::string>) override {
    return detected;
  }
  asr::AsrResult<void> set_language(std::string_view language) override {
    switched_to.emplace_back(language);
    return {};
  }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override {
    return transcribe_stretch(0, samples, false);
  }
  asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                     bool partial) override {
    calls.push_back({offset, samples.size(), partial, switched_to.empty() ? std::string() : switched_to.back()});
    const std::uint64_t middle = offset + samples.size() / 2;
    for (const Rule& rule : rules) {
      if (middle < rule.from || middle >= rule.to) continue;
      if (clock) clock->advance(rule.latency);
      if (rule.fails) return std::unexpected(asr::AsrError::message("decoder fell over"));
      asr::Transcript heard;  // the words spoken within the samples given
      for (const auto& word : rule.words) {
        if (word.start * 16000.0f < static_cast<float>(samples.size())) heard.words.push_back(word);
      }
      return heard;
    }
    return asr::Transcript{};
  }
  // count: the calls that were running recognitions (`partial`) or final ones.
  int count(bool partial) const {
    int n = 0;
    for (const Call& call : calls) n += call.partial == partial ? 1 : 0;
    return n;
  }
};

// said: timed words from (text, start in seconds) pairs, texts as a recognizer gives them (" we").
inline std::vector<asr::TimedWord> said(std::vector<std::pair<std::string, float>> list) {
  std::vector<asr::TimedWord> words;
  for (auto& [text, start] : list) words.push_back({.text = text, .start = start});
  return words;
}

}  // namespace tavro::engine::testing
