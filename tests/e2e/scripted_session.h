// What the end-to-end tests of a live session share: three sentences spoken by espeak-ng with pauses between
// them as one recording, and a recognizer that answers the scripted words of the sentence it is asked about.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "base/error.h"
#include "vad/testing/speech.h"

namespace tavro::engine::testing {

inline constexpr double kRecordingRate = 16000.0;

inline const std::vector<std::string> kSpokenTexts = {"The weather is lovely today.", "We will meet again at noon.",
                                                      "Please bring the report with you."};

// Sentence: a scripted sentence and the samples where its speech begins and ends in the recording.
struct Sentence {
  std::string text;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// SpokenRecording: the texts spoken one after the other (0.5 s before each, 2.5 s after), with where each
// sentence's speech lies; an error when espeak-ng cannot speak.
struct SpokenRecording {
  std::vector<Sentence> sentences;
  std::vector<float> samples;
};

[[nodiscard]] inline Result<SpokenRecording> spoken_recording(const std::vector<std::string>& texts) {
  SpokenRecording recording;
  for (const std::string& text : texts) {
    auto spoken = vad::testing::spoken_samples(text, {.lead_s = 0.5, .tail_s = 2.5});
    if (!spoken) return std::unexpected(spoken.error());
    const std::size_t onset = vad::testing::speech_onset(*spoken);
    std::size_t last = spoken->size();
    while (last > onset && std::fabs((*spoken)[last - 1]) <= 0.01f) --last;
    const std::uint64_t at = recording.samples.size();
    recording.sentences.push_back({.text = text, .begin = at + onset, .end = at + last});
    recording.samples.insert(recording.samples.end(), spoken->begin(), spoken->end());
  }
  return recording;
}

// RecognizerCall: one stretch the recognizer was asked about.
struct RecognizerCall {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool partial = false;
};

// RecognizerCalls: the calls, shared between the recognizer and the test.
struct RecognizerCalls {
  std::mutex mutex;
  std::vector<RecognizerCall> calls;
};

// ScriptedRecognizer: the words of the sentence that overlaps the stretch most, timed evenly over the
// sentence and placed relative to the stretch's first sample, each with its score from `scores` (sentence by
// sentence, word by word; none where the list ends). Each call is noted in `calls` when given.
class ScriptedRecognizer final : public asr::Recognizer {
 public:
  explicit ScriptedRecognizer(std::vector<Sentence> sentences, std::shared_ptr<RecognizerCalls> calls = nullptr,
                              std::vector<std::vector<float>> scores = {})
      : sentences_(std::move(sentences)), calls_(std::move(calls)), scores_(std::move(scores)) {}

  std::string describe() const override { return "scripted"; }
  bool in_process() const override { return true; }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override {
    return transcribe_stretch(0, samples, false);
  }

  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                                   bool partial) override {
    if (calls_) {
      std::lock_guard lock(calls_->mutex);
      calls_->calls.push_back({offset, samples.size(), partial});
    }
    const std::uint64_t last = offset + samples.size();
    const Sentence* best = nullptr;
    std::uint64_t best_overlap = 0;
    for (const Sentence& sentence : sentences_) {
      const std::uint64_t from = std::max(offset, sentence.begin);
      const std::uint64_t to = std::min(last, sentence.end);
      if (to > from && to - from > best_overlap) {
        best_overlap = to - from;
        best = &sentence;
      }
    }
    asr::Transcript transcript;
    if (!best) return transcript;
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < best->text.size()) {
      const std::size_t space = best->text.find(' ', at);
      words.push_back(best->text.substr(at, space == std::string::npos ? std::string::npos : space - at));
      if (space == std::string::npos) break;
      at = space + 1;
    }
    const double duration = static_cast<double>(best->end - best->begin) / kRecordingRate;
    const double lead = (static_cast<double>(best->begin) - static_cast<double>(offset)) / kRecordingRate;
    const auto sentence = static_cast<std::size_t>(best - sentences_.data());
    for (std::size_t i = 0; i < words.size(); ++i) {
      const double start = lead + duration * static_cast<double>(i) / static_cast<double>(words.size());
      std::optional<float> score;
      if (sentence < scores_.size() && i < scores_[sentence].size()) score = scores_[sentence][i];
      transcript.words.push_back(
          {.text = " " + words[i], .start = static_cast<float>(std::max(start, 0.0)), .confidence = score});
    }
    return transcript;
  }

 private:
  std::vector<Sentence> sentences_;
  std::shared_ptr<RecognizerCalls> calls_;
  std::vector<std::vector<float>> scores_;
};

}  // namespace tavro::engine::testing
