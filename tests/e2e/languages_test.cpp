// The spoken-language vote from end to end: a session from English into Korean that detects the spoken
// language hears one English sentence and then three Korean ones (espeak-ng's English and Korean voices),
// through the real voice detector and session loop, with a recognizer that detects each sentence's language
// at 0.9 and reads a sentence only in its own language.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/controls.h"
#include "engine/live_session.h"
#include "engine/testing/fake_services.h"
#include "scripted_session.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;

struct LineLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<FinishedLine> lines;

  bool await_lines(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(120), [&] { return lines.size() >= count; });
  }
};

TEST(LanguageVoteEndToEnd, KoreanIsRecognizedFromTheFirstSentenceAndVotedInOnTheThird) {
  const std::vector<std::string> texts = {
      "The weather is lovely today",
      "오늘 회의에서는 다음 분기의 예산과 새로운 채용 계획에 대해서 자세히 이야기하겠습니다",
      "먼저 지난달의 판매 실적과 고객 만족도 조사 결과를 간단하게 정리해 드리겠습니다",
      "그 다음에는 각 팀의 담당자가 준비한 발표 자료를 차례대로 함께 살펴보겠습니다"};
  auto recording = testing::spoken_recording(texts, {"en", "ko", "ko", "ko"});
  if (!recording) GTEST_SKIP() << recording.error().message;
  for (std::size_t i = 1; i < recording->sentences.size(); ++i) {
    const testing::Sentence& sentence = recording->sentences[i];
    ASSERT_GE(sentence.end - sentence.begin, 3 * 16000u) << "a Korean sentence of 3 s or more: " << i;
  }
  const std::vector<testing::Sentence> sentences = recording->sentences;
  auto samples = std::make_shared<const std::vector<float>>(std::move(recording->samples));

  testing::FakeEngine fake;
  auto log = std::make_shared<LineLog>();
  fake.translation_worker->end_after = "RecognitionEnded";
  fake.translation_worker->on_command = [log](const Command& command, TranslationWorkerInputs&) {
    std::lock_guard lock(log->mutex);
    if (const auto* line = std::get_if<Command::Line>(&command.value)) log->lines.push_back(line->line);
    log->changed.notify_all();
  };
  auto calls = std::make_shared<testing::RecognizerCalls>();
  EngineServices services = testing::recording_services(
      fake, [&sentences, calls] { return std::make_unique<testing::ScriptedRecognizer>(sentences, calls); });

  SessionConfig config;
  config.pack = {.source = "en", .target = "ko"};
  config.detect_language = true;
  config.audio_source = {.kind = AudioSourceKind::RecordingToEnd, .recording = samples, .paced = false};
  auto session = live_session_start(std::move(config), services);
  ASSERT_TRUE(session) << session.error().message;
  base::Receiver<Event> events = session->events();
  Controls controls = *live_session_controls(*session);
  ASSERT_TRUE(log->await_lines(4)) << "lines so far: " << log->lines.size();
  controls_finish(controls);
  ASSERT_TRUE(fake.journal->await("translate: end"));
  live_session_stop(*session);
  const std::vector<Event> seen = testing::drain_events(events);
  EXPECT_THAT(testing::failures(seen), ::testing::IsEmpty());

  std::vector<FinishedLine> lines;
  {
    std::lock_guard lock(log->mutex);
    lines = log->lines;
  }
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(lines[i].text, texts[i]) << "recognized in its own language";
    if (i == 0) {
      EXPECT_FALSE(lines[i].language) << "the session's own language";
    } else {
      EXPECT_EQ(lines[i].language, std::optional<std::string>("ko")) << "a Korean line";
    }
  }
  {
    std::lock_guard lock(calls->mutex);
    // Told from the first Korean sentence on: while it grows (its running reading), then at each close.
    EXPECT_THAT(calls->switched_to, ElementsAre("ko", "ko", "ko", "ko")) << "told from the first Korean sentence";
  }

  // One "language-detected", for ko, between the second Korean line and the third.
  std::vector<std::size_t> heard_at;
  std::vector<std::size_t> detected_at;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (std::holds_alternative<Event::Heard>(seen[i].value)) heard_at.push_back(i);
    if (seen[i] == notice_event(Notice::LanguageDetected{.language = "ko"})) detected_at.push_back(i);
    if (const auto* notice = std::get_if<Event::Notice>(&seen[i].value)) {
      EXPECT_FALSE(std::holds_alternative<Notice::OtherLanguage>(notice->notice.value));
    }
  }
  ASSERT_EQ(heard_at.size(), 4u);
  ASSERT_EQ(detected_at.size(), 1u);
  EXPECT_GT(detected_at[0], heard_at[2]);
  EXPECT_LT(detected_at[0], heard_at[3]);
}

}  // namespace
}  // namespace tavro::engine
