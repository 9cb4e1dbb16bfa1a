// What a session hears, end to end, through the real voice detector and session loop over espeak-ng speech: two
// people on one microphone, an English session that lends its Whisper recognizer and a Korean one that borrows
// it, each keeping only the sentences in its own language; and the program's own sound, a session whose
// microphone hears another session's audio played into the room, which it drops as leaked sound.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/listen/recording_input.h"
#include "engine/live_session.h"
#include "engine/mic_share.h"
#include "engine/own_sound/playback_levels.h"
#include "engine/testing/fake_services.h"
#include "scripted_session.h"

namespace tavro::engine {
namespace {

// ContentRecognizer: finds where the samples it is given lie in the recording by the shape of their loudness (a
// session looping the recording, and a recognizer lent to another session, are given no position that fits),
// and answers the language of the sentence there at 0.9 and its text.
class ContentRecognizer final : public asr::Recognizer {
 public:
  ContentRecognizer(std::shared_ptr<const std::vector<float>> recording, std::vector<testing::Sentence> sentences)
      : recording_(std::move(recording)), sentences_(std::move(sentences)), envelope_(envelope(*recording_)) {}

  std::string describe() const override { return "content"; }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override {
    asr::Transcript transcript;
    if (const testing::Sentence* sentence = sentence_of(samples)) {
      transcript.words.push_back({.text = " " + sentence->text, .start = 0.0f});
    }
    return transcript;
  }
  asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t, std::span<const float> samples, bool) override {
    return transcribe(samples);
  }
  asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(std::span<const float> samples) override {
    const testing::Sentence* sentence = sentence_of(samples);
    if (!sentence) return std::optional<asr::LanguageGuess>();
    return std::optional(asr::LanguageGuess{.code = sentence->language, .probability = 0.9f});
  }
  asr::AsrResult<void> set_language(std::string_view) override { return {}; }

 private:
  // envelope: the mean magnitude of each 10 ms frame; the capture's resampling leaves no sample as it was, but
  // the shape of the speech stays.
  static std::vector<float> envelope(std::span<const float> samples) {
    std::vector<float> frames(samples.size() / kFrame, 0.0f);
    for (std::size_t f = 0; f < frames.size(); ++f) {
      float sum = 0.0f;
      for (std::size_t i = 0; i < kFrame; ++i) sum += std::fabs(samples[f * kFrame + i]);
      frames[f] = sum / kFrame;
    }
    return frames;
  }

  // sentence_of: the sentence the samples overlap most, placed where their envelope fits the recording's best.
  const testing::Sentence* sentence_of(std::span<const float> samples) const {
    const std::vector<float> heard = envelope(samples);
    if (heard.empty() || *std::ranges::max_element(heard) < 0.01f) return nullptr;
    const std::size_t n = heard.size();
    const std::size_t total = envelope_.size();
    std::size_t best_at = 0;  // in frames, shifted by n: the heard frames may start before or run past the recording
    float best_error = std::numeric_limits<float>::max();
    for (std::size_t at = 0; at + 1 < total + n; ++at) {
      float error = 0.0f;
      for (std::size_t i = 0; i < n && error < best_error; ++i) {
        const std::size_t j = at + i;
        const float there = j >= n && j - n < total ? envelope_[j - n] : 0.0f;
        error += (there - heard[i]) * (there - heard[i]);
      }
      if (error < best_error) {
        best_error = error;
        best_at = at;
      }
    }
    const std::int64_t begin = (static_cast<std::int64_t>(best_at) - static_cast<std::int64_t>(n)) * kFrame;
    const std::int64_t end = begin + static_cast<std::int64_t>(samples.size());
    const testing::Sentence* best = nullptr;
    std::int64_t best_overlap = 0;
    for (const testing::Sentence& sentence : sentences_) {
      const std::int64_t from = std::max<std::int64_t>(begin, static_cast<std::int64_t>(sentence.begin));
      const std::int64_t to = std::min<std::int64_t>(end, static_cast<std::int64_t>(sentence.end));
      if (to - from > best_overlap) {
        best_overlap = to - from;
        best = &sentence;
      }
    }
    return best;
  }

  static constexpr std::size_t kFrame = 160;
  std::shared_ptr<const std::vector<float>> recording_;
  std::vector<testing::Sentence> sentences_;
  std::vector<float> envelope_;
};

// Heard: the lines a session's worker was given.
struct Heard {
  std::mutex mutex;
  std::vector<std::string> lines;
};

struct RunningSession {
  testing::FakeEngine fake;
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  std::optional<LiveSession> session;
  base::Receiver<Event> events;
};

void start(RunningSession& running, SessionConfig config, std::shared_ptr<const std::vector<float>> recording,
           const std::vector<testing::Sentence>& sentences) {
  running.fake.translation_worker->on_command = [heard = running.heard](const Command& command,
                                                                        TranslationWorkerInputs&) {
    std::lock_guard lock(heard->mutex);
    if (const auto* line = std::get_if<Command::Line>(&command.value)) heard->lines.push_back(line->line.text);
  };
  EngineServices services = testing::recording_services(
      running.fake, [recording, sentences] { return std::make_unique<ContentRecognizer>(recording, sentences); });
  auto session = live_session_start(std::move(config), services);
  ASSERT_TRUE(session) << session.error().message;
  running.events = session->events();
  running.session.emplace(std::move(*session));
}

std::size_t discards_in(const std::vector<Event>& events) {
  return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const Event& event) {
    return std::holds_alternative<Event::Discard>(event.value);
  }));
}

TEST(OneMicrophoneEndToEnd, EachPersonsSessionKeepsOnlyTheSentencesInItsOwnLanguage) {
  const std::vector<std::string> texts = {"The weather is lovely today, and the sun is out.",
                                          "오늘 회의에서는 다음 분기의 예산에 대해서 이야기하겠습니다",
                                          "Please bring the report with you tomorrow."};
  auto recording = testing::spoken_recording(texts, {"en", "ko", "en"});
  if (!recording) GTEST_SKIP() << recording.error().message;
  for (const testing::Sentence& sentence : recording->sentences) {
    ASSERT_GE(sentence.end - sentence.begin, 16'000u) << "every sentence is asked about: " << sentence.text;
  }
  const std::vector<testing::Sentence> sentences = recording->sentences;
  auto samples = std::make_shared<const std::vector<float>>(std::move(recording->samples));
  auto share = new_mic_share();
  set_mic_share(*share, true);

  // A lends: its Whisper recognizer, on the recording played again and again.
  RunningSession a;
  SessionConfig a_config;
  a_config.pack = {.source = "en", .target = "ko"};
  a_config.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Whisper);
  a_config.mic_share = share;
  a_config.mic_share_mode = MicShareMode::Lend;
  a_config.audio_source = {.kind = AudioSourceKind::RecordingLoop, .recording = samples};
  start(a, std::move(a_config), samples, sentences);
  const auto lent_by = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!weak_recognizer_alive(*share) && std::chrono::steady_clock::now() < lent_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(weak_recognizer_alive(*share));

  // B borrows it, over one pass of the same recording.
  RunningSession b;
  SessionConfig b_config;
  b_config.pack = {.source = "ko", .target = "en"};
  b_config.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet);
  b_config.mic_share = share;
  b_config.mic_share_mode = MicShareMode::None;
  b_config.audio_source = {.kind = AudioSourceKind::RecordingToEnd, .recording = samples, .paced = true};
  b.fake.translation_worker->end_after = "RecognitionEnded";
  start(b, std::move(b_config), samples, sentences);
  ASSERT_TRUE(b.session);
  std::vector<Event> b_events;
  testing::collect_until(b.events, b_events, [&](const std::vector<Event>& seen) {
    std::lock_guard lock(b.heard->mutex);
    return !b.heard->lines.empty() && discards_in(seen) >= 2;
  });
  Controls b_controls = *live_session_controls(*b.session);
  controls_finish(b_controls);
  ASSERT_TRUE(b.fake.journal->await("translate: end"));
  live_session_stop(*b.session);
  live_session_stop(*a.session);
  for (Event& event : testing::drain_events(b.events)) b_events.push_back(std::move(event));
  const std::vector<Event> a_events = testing::drain_events(a.events);
  EXPECT_THAT(testing::failures(b_events), ::testing::IsEmpty());
  EXPECT_THAT(testing::failures(a_events), ::testing::IsEmpty());

  std::vector<std::string> b_lines;
  std::vector<std::string> a_lines;
  {
    std::lock_guard lock(b.heard->mutex);
    b_lines = b.heard->lines;
  }
  {
    std::lock_guard lock(a.heard->mutex);
    a_lines = a.heard->lines;
  }
  EXPECT_THAT(b_lines, ::testing::ElementsAre(texts[1]));
  EXPECT_GE(discards_in(b_events), 2u) << "each English sentence ends in a discard";
  ASSERT_FALSE(a_lines.empty());
  for (const std::string& line : a_lines) EXPECT_NE(line, texts[1]) << "A keeps no Korean sentence";
  EXPECT_GE(discards_in(a_events), 1u) << "the Korean sentence ends in a discard";
}

// ClockedCapture: recordings played on the test's clock, so that both sessions hear them chunk by chunk as the
// test moves it.
class ClockedCapture final : public AudioCapture {
 public:
  explicit ClockedCapture(base::Clock& clock) : clock_(clock) {}

  Result<std::unique_ptr<AudioInput>> audio_capture_open(const AudioSource& source, bool) override {
    std::unique_ptr<AudioInput> input = recording_input_open(source, clock_);
    if (!input) return fail(ErrorKind::InvalidInput, "only recordings are played here");
    return input;
  }

 private:
  base::Clock& clock_;
};

// ClockedSession: a session whose loop and recording run on the test's manual clock, over the scripted recognizer.
struct ClockedSession {
  testing::FakeEngine fake;
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  std::optional<LiveSession> session;
  base::Receiver<Event> events;

  bool ended() { return fake.journal->has("translate: end"); }
};

void start_clocked(ClockedSession& running, SessionConfig config, base::ManualClock& clock,
                   const std::vector<testing::Sentence>& sentences) {
  running.fake.translation_worker->end_after = "RecognitionEnded";
  running.fake.translation_worker->on_command = [heard = running.heard](const Command& command,
                                                                        TranslationWorkerInputs&) {
    std::lock_guard lock(heard->mutex);
    if (const auto* line = std::get_if<Command::Line>(&command.value)) heard->lines.push_back(line->line.text);
  };
  SessionLoopOptions options;
  options.clock = &clock;
  options.chunk_count = 8;
  options.load_recognizers = [sentences](SessionConfig&, RecognitionLinks&) -> Result<RecognizerSet> {
    RecognizerSet set;
    set.main = std::make_unique<testing::ScriptedRecognizer>(sentences);
    return set;
  };
  EngineServices services = running.fake.services();
  services.session_loop = std::make_shared<LiveSessionLoop>(std::move(options));
  services.audio = std::make_shared<ClockedCapture>(clock);
  auto session = live_session_start(std::move(config), services);
  ASSERT_TRUE(session) << session.error().message;
  running.events = session->events();
  running.session.emplace(std::move(*session));
}

class OwnSoundEndToEnd : public testing::SpokenSessionTest {};

TEST_F(OwnSoundEndToEnd, ASessionHearingAnotherSessionsAudioInTheRoomDropsEveryUtterance) {
  base::ManualClock clock;
  auto levels = new_playback_levels(clock);
  // R plays the recording after a second of silence, so that the record reaches back before C's first
  // utterance; C's microphone hears R's audio at half the level, 150 ms later.
  constexpr std::size_t kQuiet = 16'000;
  constexpr std::size_t kLate = 2'400;
  const auto delayed = [this](std::size_t by, float level) {
    auto samples = std::make_shared<std::vector<float>>(by, 0.0f);
    for (float sample : *recording_) samples->push_back(level * sample);
    std::vector<testing::Sentence> sentences = sentences_;
    for (testing::Sentence& sentence : sentences) {
      sentence.begin += by;
      sentence.end += by;
    }
    return std::pair(std::shared_ptr<const std::vector<float>>(std::move(samples)), std::move(sentences));
  };
  const auto [played_back, played_sentences] = delayed(kQuiet, 1.0f);
  const auto [heard, heard_sentences] = delayed(kQuiet + kLate, 0.5f);

  ClockedSession r;
  SessionConfig r_config = testing::recording_config(played_back, true);
  r_config.echo_leak = EchoLeak{.role = LeakRole::Reference, .levels = levels};
  start_clocked(r, std::move(r_config), clock, played_sentences);
  ClockedSession c;
  SessionConfig c_config = testing::recording_config(heard, true);
  c_config.echo_leak = EchoLeak{.role = LeakRole::Checking, .levels = levels};
  start_clocked(c, std::move(c_config), clock, heard_sentences);
  ASSERT_TRUE(r.session && c.session);

  // A chunk at a time, once both sessions have settled on the clock; once the recordings have played out,
  // both sessions finish. Each session opens its recording on its own thread, at the clock's time then: time moves
  // only once both loops wait on the clock, so that both recordings start at the same instant (a checking session
  // that starts later hears the sound later than the reference's levels say, and keeps it as its own).
  const auto played = std::chrono::microseconds(heard->size() * 1'000'000 / 16'000) + std::chrono::seconds(1);
  const base::SteadyTime started = clock.now();
  const auto ended = [&] { return r.ended() && c.ended(); };
  bool finished = false;
  clock.await_waiters(2);
  while (clock.step(std::chrono::milliseconds(32), ended)) {
    if (!finished && clock.now() - started >= played) {
      Controls r_controls = *live_session_controls(*r.session);
      Controls c_controls = *live_session_controls(*c.session);
      controls_finish(r_controls);
      controls_finish(c_controls);
      finished = true;
    }
  }
  ASSERT_TRUE(ended());
  live_session_stop(*r.session);
  live_session_stop(*c.session);
  EXPECT_THAT(testing::failures(testing::drain_events(r.events)), ::testing::IsEmpty());
  EXPECT_THAT(testing::failures(testing::drain_events(c.events)), ::testing::IsEmpty());
  std::lock_guard r_lock(r.heard->mutex);
  std::lock_guard c_lock(c.heard->mutex);
  EXPECT_EQ(r.heard->lines.size(), 3u) << "the reference session hears its three sentences";
  EXPECT_THAT(c.heard->lines, ::testing::IsEmpty()) << "the checking session drops them as leaked sound";
}

}  // namespace
}  // namespace tavro::engine
