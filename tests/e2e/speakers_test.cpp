// A live session with two voices (testing::two_voice_recording), read as a recording through the real voice
// detector, the session loop and the speakers thread with the real tracker. The worker is a recorder that waits
// for each line's speaker answer as the real worker does.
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
#include "engine/live_session.h"
#include "engine/speakers/speaker_thread.h"
#include "engine/testing/fake_services.h"
#include "scripted_session.h"
#include "test_paths.h"
#include "vad/testing/speech.h"

namespace tavro::engine {
namespace {

#ifdef TAVRO_SPEAKER_MODELS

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
  auto voices = testing::two_voice_recording();
  if (!voices && voices.error().kind != ErrorKind::Internal) GTEST_SKIP() << voices.error().message;
  ASSERT_TRUE(voices) << voices.error().message;
  const std::vector<testing::Turn>& turns = voices->turns;
  std::vector<float>& recording = voices->samples;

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

  EngineServices services =
      testing::recording_services(fake, [turns] { return std::make_unique<testing::TurnRecognizer>(turns); });
  services.speakers = std::make_shared<SpeakerThread>();

  SessionConfig config = testing::recording_config(std::make_shared<const std::vector<float>>(std::move(recording)));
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
