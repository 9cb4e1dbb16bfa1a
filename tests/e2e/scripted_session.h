// What the end-to-end tests of a live session share: three sentences spoken by espeak-ng with pauses between
// them as one recording, and a recognizer that answers the scripted words of the sentence it is asked about; two
// voices taking turns, with a recognizer that answers the words of the turn; and the services of a session over
// a recording, its configuration and the wait for its events; the fixture of a session over the three sentences.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "asr/recognizer.h"
#include "base/error.h"
#include "engine/event.h"
#include "engine/listen/capture_input.h"
#include "engine/listen/live_session_loop.h"
#include "engine/testing/fake_services.h"
#include "translate/testing/translator_fixture.h"
#include "vad/testing/speech.h"

namespace tavro::engine::testing {

inline constexpr double kRecordingRate = 16000.0;

inline const std::vector<std::string> kSpokenTexts = {"The weather is lovely today.", "We will meet again at noon.",
                                                      "Please bring the report with you."};

// Sentence: a scripted sentence and the samples where its speech begins and ends in the recording; a
// sentence with a language is detected in it and recognized only in it.
struct Sentence {
  std::string text;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::string language;
};

// SpokenRecording: the texts spoken one after the other (0.5 s before each, 2.5 s after), with where each
// sentence's speech lies; an error when espeak-ng cannot speak.
struct SpokenRecording {
  std::vector<Sentence> sentences;
  std::vector<float> samples;
};

// With `voices`, each text is spoken in espeak-ng's voice of that language, which is also the sentence's
// language.
[[nodiscard]] inline Result<SpokenRecording> spoken_recording(const std::vector<std::string>& texts,
                                                              const std::vector<std::string>& voices = {}) {
  SpokenRecording recording;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const std::string language = i < voices.size() ? voices[i] : std::string();
    auto spoken = vad::testing::spoken_samples(
        text, {.lead_s = 0.5, .tail_s = 2.5, .voice = language.empty() ? std::string("en") : language});
    if (!spoken) return std::unexpected(spoken.error());
    const std::size_t onset = vad::testing::speech_onset(*spoken);
    std::size_t last = spoken->size();
    while (last > onset && std::fabs((*spoken)[last - 1]) <= 0.01f) --last;
    const std::uint64_t at = recording.samples.size();
    recording.sentences.push_back({.text = text, .begin = at + onset, .end = at + last, .language = language});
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

// RecognizerCalls: the calls, and the languages the recognizer was switched to, shared between the recognizer
// and the test.
struct RecognizerCalls {
  std::mutex mutex;
  std::vector<RecognizerCall> calls;
  std::vector<std::string> switched_to;
};

// ScriptedRecognizer: the words of the sentence that overlaps the stretch most, timed evenly over the
// sentence and placed relative to the stretch's first sample, each with its score from `scores` (sentence by
// sentence, word by word; none where the list ends). Each call is noted in `calls` when given. A sentence
// with a language is detected in it at 0.9, and recognized as "(wrong language)" while the recognizer is set
// to another one (it starts in `language`). Detection is given no position: it takes the stretch as starting
// where the last recognition started, the open stretch's start.
class ScriptedRecognizer final : public asr::Recognizer {
 public:
  explicit ScriptedRecognizer(std::vector<Sentence> sentences, std::shared_ptr<RecognizerCalls> calls = nullptr,
                              std::vector<std::vector<float>> scores = {}, std::string language = "en")
      : sentences_(std::move(sentences)),
        calls_(std::move(calls)),
        scores_(std::move(scores)),
        language_(std::move(language)) {}

  [[nodiscard]] asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(
      std::span<const float> samples) override {
    const Sentence* best = best_sentence(detect_offset_, samples.size());
    if (!best || best->language.empty()) return std::optional<asr::LanguageGuess>{};
    return std::optional(asr::LanguageGuess{.code = best->language, .probability = 0.9f});
  }
  [[nodiscard]] asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language_among(
      std::span<const float> samples, std::span<const std::string>) override {
    return detect_language(samples);
  }
  [[nodiscard]] asr::AsrResult<void> set_language(std::string_view language) override {
    language_ = std::string(language);
    if (calls_) {
      std::lock_guard lock(calls_->mutex);
      calls_->switched_to.push_back(language_);
    }
    return {};
  }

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
    detect_offset_ = offset;
    const Sentence* best = best_sentence(offset, samples.size());
    asr::Transcript transcript;
    if (!best) return transcript;
    if (!best->language.empty() && best->language != language_) {
      transcript.words.push_back({.text = " (wrong language)", .start = 0.0f});
      return transcript;
    }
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
  const Sentence* best_sentence(std::uint64_t offset, std::uint64_t length) const {
    const Sentence* best = nullptr;
    std::uint64_t best_overlap = 0;
    for (const Sentence& sentence : sentences_) {
      const std::uint64_t from = std::max(offset, sentence.begin);
      const std::uint64_t to = std::min(offset + length, sentence.end);
      if (to > from && to - from > best_overlap) {
        best_overlap = to - from;
        best = &sentence;
      }
    }
    return best;
  }

  std::vector<Sentence> sentences_;
  std::shared_ptr<RecognizerCalls> calls_;
  std::vector<std::vector<float>> scores_;
  std::string language_;
  std::uint64_t detect_offset_ = 0;
};

// Turn: one voice's turn of a two-voice recording, and where its speech lies.
struct Turn {
  std::string voice;  // espeak-ng's voice
  std::string text;
  double seconds = 0;  // the speech is cut to this length
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// TurnRecording: the turns and the samples.
struct TurnRecording {
  std::vector<Turn> turns;
  std::vector<float> samples;
};

// two_voice_recording: espeak-ng's American and Scottish English voices taking six turns, 2.5 s apart after
// 0.5 s of silence. The tiny "angle" embedding model tells stretches apart by their length alone (a second more
// turns the embedding by a right angle), so each voice's speech is cut to a length of its own: 1.5 s and 2.6 s.
// An error when espeak-ng cannot speak (its own), or Internal when it speaks a turn too short (a fault of the test).
[[nodiscard]] inline Result<TurnRecording> two_voice_recording() {
  TurnRecording recording{
      .turns = {
          {"en-us", "Good morning to all of you, and welcome back.", 1.5},
          {"en-gb-scotland", "Shall we look at the plan for the coming weeks and the months after that?", 2.6},
          {"en-us", "Yes, please go right ahead with the plan.", 1.5},
          {"en-gb-scotland", "The first part is the budget for May and June, and then the travel costs.", 2.6},
          {"en-us", "That sounds fine to me, thank you very much.", 1.5},
          {"en-gb-scotland", "Then we move on to the hiring plan for the autumn and the winter season.", 2.6},
      }};
  recording.samples.assign(8000, 0.0f);
  for (Turn& turn : recording.turns) {
    auto spoken = vad::testing::spoken_samples(turn.text, {.lead_s = 0.0, .tail_s = 0.0, .voice = turn.voice});
    if (!spoken) return std::unexpected(spoken.error());
    const std::size_t onset = vad::testing::speech_onset(*spoken);
    const auto length = static_cast<std::size_t>(turn.seconds * kRecordingRate);
    if (spoken->size() < onset + length) return fail(ErrorKind::Internal, "espeak-ng spoke a turn too short");
    turn.begin = recording.samples.size();
    recording.samples.insert(recording.samples.end(), spoken->begin() + static_cast<long>(onset),
                             spoken->begin() + static_cast<long>(onset + length));
    turn.end = recording.samples.size();
    recording.samples.insert(recording.samples.end(), static_cast<std::size_t>(2.5 * kRecordingRate), 0.0f);
  }
  return recording;
}

// TurnRecognizer: the words of the turn that overlaps the stretch most, spread over the stretch.
class TurnRecognizer final : public asr::Recognizer {
 public:
  explicit TurnRecognizer(std::vector<Turn> turns) : turns_(std::move(turns)) {}
  std::string describe() const override { return "turns"; }
  bool in_process() const override { return true; }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override {
    return transcribe_stretch(0, samples, false);
  }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                                   bool) override {
    const Turn* best = nullptr;
    std::uint64_t best_overlap = 0;
    for (const Turn& turn : turns_) {
      const std::uint64_t from = std::max(offset, turn.begin);
      const std::uint64_t to = std::min<std::uint64_t>(offset + samples.size(), turn.end);
      if (to > from && to - from > best_overlap) {
        best_overlap = to - from;
        best = &turn;
      }
    }
    asr::Transcript transcript;
    if (best == nullptr) return transcript;
    const double lead =
        std::max(0.0, (static_cast<double>(best->begin) - static_cast<double>(offset)) / kRecordingRate);
    transcript.words.push_back({.text = " " + best->text, .start = static_cast<float>(lead)});
    return transcript;
  }

 private:
  std::vector<Turn> turns_;
};

// RecognizerMaker: the session's recognizer, made when the session loop loads its models.
using RecognizerMaker = std::function<std::unique_ptr<asr::Recognizer>()>;

// recording_services: `fake`'s services with the real session loop (8 chunks a batch) over the recognizer that
// `make` gives, and the real capture, which plays a session's recording.
inline EngineServices recording_services(FakeEngine& fake, RecognizerMaker make) {
  SessionLoopOptions options;
  options.load_recognizers = [make = std::move(make)](SessionConfig&, RecognitionLinks&) -> Result<RecognizerSet> {
    RecognizerSet set;
    set.main = make();
    return set;
  };
  options.chunk_count = 8;
  EngineServices services = fake.services();
  services.session_loop = std::make_shared<LiveSessionLoop>(std::move(options));
  services.audio = std::make_shared<CaptureAudio>(audio::CaptureSystem{});
  return services;
}

// recording_config: an English-to-Korean session that plays `recording` to its end, in real time when `paced`.
inline SessionConfig recording_config(Samples recording, bool paced = false) {
  SessionConfig config;
  config.pack = {.source = "en", .target = "ko"};
  config.audio_source = {.kind = AudioSourceKind::RecordingToEnd, .recording = std::move(recording), .paced = paced};
  return config;
}

// lines_of: the line events among `events`, in order.
inline std::vector<Event::Line> lines_of(const std::vector<Event>& events) {
  std::vector<Event::Line> lines;
  for (const Event& event : events) {
    if (const auto* line = std::get_if<Event::Line>(&event.value)) lines.push_back(*line);
  }
  return lines;
}

// collect_until: the events received, appended to `seen`, until `done` holds for them (or 120 s have passed).
inline void collect_until(base::Receiver<Event>& events, std::vector<Event>& seen,
                          const std::function<bool(const std::vector<Event>&)>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done(seen) && std::chrono::steady_clock::now() < deadline) {
    if (auto event = events.recv_for(std::chrono::milliseconds(500))) seen.push_back(std::move(*event));
  }
}

// notes_in: the notes of the events of kind `Kind` (Event::Notes or Event::FinalNotes) among `seen`, in order.
template <class Kind>
std::vector<MeetingNotes> notes_in(const std::vector<Event>& seen) {
  std::vector<MeetingNotes> notes;
  for (const Event& event : seen) {
    if (const auto* found = std::get_if<Kind>(&event.value)) notes.push_back(found->notes);
  }
  return notes;
}

// lines_in: a condition of collect_until: `count` line events have come.
inline std::function<bool(const std::vector<Event>&)> lines_in(std::size_t count) {
  return [count](const std::vector<Event>& seen) { return lines_of(seen).size() >= count; };
}

// SpokenSessionTest: the recording of kSpokenTexts (the test is skipped when espeak-ng cannot speak), its
// sentences, and the fake llama-server of the translation tests.
class SpokenSessionTest : public translate::testing::TranslatorTest {
 protected:
  void SetUp() override {
    auto recording = spoken_recording(kSpokenTexts);
    if (!recording) GTEST_SKIP() << recording.error().message;
    sentences_ = std::move(recording->sentences);
    recording_ = std::make_shared<const std::vector<float>>(std::move(recording->samples));
  }

  std::vector<Sentence> sentences_;
  Samples recording_;
};

}  // namespace tavro::engine::testing
