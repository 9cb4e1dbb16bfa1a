// A live session with two voices: espeak-ng's American and Scottish English voices take turns, read as a
// recording through the real voice detector, the session loop and the speakers thread with the real tracker.
// The tiny "angle" embedding model tells stretches apart by their length alone (a second more turns the
// embedding by a right angle), so each voice's speech is cut to a length of its own: 1.5 s and 2.6 s. The
// worker is a recorder that waits for each line's speaker answer as the real worker does.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/listen/capture_input.h"
#include "engine/listen/live_session_loop.h"
#include "engine/live_session.h"
#include "engine/speakers/speaker_thread.h"
#include "engine/testing/fake_services.h"
#include "vad/testing/speech.h"

namespace tavro::engine {
namespace {

#ifdef TAVRO_SPEAKER_MODELS

constexpr double kRate = 16000.0;

struct Turn {
  std::string voice;
  std::string text;
  double seconds = 0;  // the speech is cut to this length
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// TurnRecognizer: the words of the turn that overlaps the stretch most, spread over the stretch.
class TurnRecognizer final : public asr::Recognizer {
 public:
  explicit TurnRecognizer(std::vector<Turn> turns) : turns_(std::move(turns)) {}
  std::string describe() const override { return "turns"; }
  bool in_process() const override { return true; }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override {
    return transcribe_stretch(0, samples, false);
  }
  asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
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
    const double lead = std::max(0.0, (static_cast<double>(best->begin) - static_cast<double>(offset)) / kRate);
    transcript.words.push_back({.text = " " + best->text, .start = static_cast<float>(lead)});
    return transcript;
  }

 private:
  std::vector<Turn> turns_;
};

// SpeakerLog: each line's speaker as the worker sees it after every answer so far.
struct SpeakerLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::uint64_t> lines;  // in arrival order
  std::map<std::uint64_t, std::optional<std::uint32_t>> speakers;
  std::vector<Event::Merge> merged;

  void apply(const SpeakerUpdate& update) {
    speakers[update.line_id] = update.current;
    for (const auto& relabel : update.lines) speakers[relabel.line] = relabel.speaker;
    merged.insert(merged.end(), update.merged.begin(), update.merged.end());
  }
  bool await_lines(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(120), [&] { return lines.size() >= count; });
  }
};

TEST(SpeakersEndToEnd, TwoAlternatingVoicesBecomeSpeakersOneAndTwo) {
  std::vector<Turn> turns = {
      {"en-us", "Good morning to all of you, and welcome back.", 1.5},
      {"en-gb-scotland", "Shall we look at the plan for the coming weeks and the months after that?", 2.6},
      {"en-us", "Yes, please go right ahead with the plan.", 1.5},
      {"en-gb-scotland", "The first part is the budget for May and June, and then the travel costs.", 2.6},
      {"en-us", "That sounds fine to me, thank you very much.", 1.5},
      {"en-gb-scotland", "Then we move on to the hiring plan for the autumn and the winter season.", 2.6},
  };
  std::vector<float> recording(8000, 0.0f);
  for (Turn& turn : turns) {
    auto spoken = vad::testing::spoken_samples(turn.text, {.lead_s = 0.0, .tail_s = 0.0, .voice = turn.voice});
    if (!spoken) GTEST_SKIP() << spoken.error().message;
    const std::size_t onset = vad::testing::speech_onset(*spoken);
    const auto length = static_cast<std::size_t>(turn.seconds * kRate);
    ASSERT_GE(spoken->size(), onset + length) << turn.text;
    turn.begin = recording.size();
    recording.insert(recording.end(), spoken->begin() + static_cast<long>(onset),
                     spoken->begin() + static_cast<long>(onset + length));
    turn.end = recording.size();
    recording.insert(recording.end(), static_cast<std::size_t>(2.5 * kRate), 0.0f);
  }

  testing::FakeEngine fake;
  auto log = std::make_shared<SpeakerLog>();
  fake.translation_worker->end_after = "RecognitionEnded";
  fake.translation_worker->on_command = [log](const Command& command, TranslationWorkerInputs& inputs) {
    const auto* line = std::get_if<Command::Line>(&command.value);
    if (line == nullptr || !inputs.speaker_updates) return;
    // The answers come in the order of the lines: take them up to this line's.
    for (;;) {
      auto update = inputs.speaker_updates->recv_for(std::chrono::seconds(30));
      if (!update) break;
      std::lock_guard lock(log->mutex);
      log->apply(*update);
      if (update->line_id == line->line.line_id) break;
    }
    std::lock_guard lock(log->mutex);
    log->lines.push_back(line->line.line_id);
    log->changed.notify_all();
  };

  SessionLoopOptions options;
  options.load_recognizers = [&](SessionConfig&, RecognitionLinks&) -> Result<RecognizerSet> {
    RecognizerSet set;
    set.main = std::make_unique<TurnRecognizer>(turns);
    return set;
  };
  options.chunk_count = 8;
  EngineServices services = fake.services();
  services.session_loop = std::make_shared<LiveSessionLoop>(std::move(options));
  services.audio = std::make_shared<CaptureAudio>(audio::CaptureSystem{});
  services.speakers = std::make_shared<SpeakerThread>();

  SessionConfig config;
  config.pack = {.source = "en", .target = "ko"};
  config.audio_source = {.kind = AudioSourceKind::RecordingToEnd,
                         .recording = std::make_shared<const std::vector<float>>(std::move(recording)),
                         .paced = false};
  config.speakers =
      SpeakerSettings{.model = std::string(TAVRO_SPEAKER_MODELS) + "/angle.onnx", .voices = true, .names = true};
  auto session = live_session_start(std::move(config), services);
  ASSERT_TRUE(session) << session.error().message;
  base::Receiver<Event> events = session->events();
  Controls controls = *live_session_controls(*session);

  ASSERT_TRUE(log->await_lines(turns.size())) << "lines so far: " << log->lines.size();
  controls_finish(controls);
  ASSERT_TRUE(fake.journal->await("translate: end"));
  live_session_stop(*session);
  const std::vector<Event> seen = testing::drain_events(events);
  EXPECT_THAT(testing::failures(seen), ::testing::IsEmpty());
  for (const Event& event : seen) {
    EXPECT_FALSE(std::holds_alternative<Event::Notice>(event.value)) << "no speakers-unavailable notice";
  }

  std::lock_guard lock(log->mutex);
  ASSERT_EQ(log->lines.size(), turns.size());
  std::vector<std::optional<std::uint32_t>> shown;
  for (std::uint64_t id : log->lines) shown.push_back(log->speakers[id]);
  EXPECT_THAT(shown, ::testing::ElementsAre(1u, 2u, 1u, 2u, 1u, 2u));
  EXPECT_THAT(log->merged, ::testing::IsEmpty());
}

#endif

}  // namespace
}  // namespace tavro::engine
