// A live session from end to end: three sentences spoken by espeak-ng with pauses between them, read as a
// recording, through the real voice detector (the embedded Silero model) and the session loop, with a
// recognizer that answers the scripted words of the sentence it is asked about. The worker and the
// application are recorders. This is the spine that translation and speakers extend later.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/thread.h"
#include "engine/boost/cloud_boost.h"
#include "engine/controls.h"
#include "engine/live_session.h"
#include "engine/testing/fake_services.h"
#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/server_fixture.h"
#include "fakes/cloud/soniox_kit.h"
#include "scripted_session.h"
#include "vad/testing/speech.h"

namespace tavro::engine {
namespace {

using testing::kRecordingRate;
using testing::RecognizerCalls;
using testing::ScriptedRecognizer;
using testing::Sentence;

// CommandLog: what the worker received, as far as the test looks.
struct CommandLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<FinishedLine> lines;
  std::vector<std::uint64_t> partial_ids;
  std::vector<std::string> names;

  bool await_lines(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(120), [&] { return lines.size() >= count; });
  }
};

template <class T>
std::vector<const T*> all_of(const std::vector<Event>& events) {
  std::vector<const T*> found;
  for (const Event& event : events) {
    if (const auto* kind = std::get_if<T>(&event.value)) found.push_back(kind);
  }
  return found;
}

long first_index(const std::vector<Event>& events, const std::function<bool(const Event&)>& match) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (match(events[i])) return static_cast<long>(i);
  }
  return -1;
}

// SessionRun: what one session over a spoken recording gave: the worker's commands, the application's events
// and the recognizer's calls.
struct SessionRun {
  std::vector<FinishedLine> lines;
  std::vector<std::string> command_names;
  std::vector<Event> events;
  std::vector<testing::RecognizerCall> calls;
  std::vector<std::string> switched_to;
};

class SessionEndToEnd : public ::testing::Test {
 protected:
  // speak: the recording of `texts`; false (the test is skipped) when espeak-ng cannot speak.
  bool speak(const std::vector<std::string>& texts) {
    auto recording = testing::spoken_recording(texts);
    if (!recording) {
      skipped_ = recording.error().message;
      return false;
    }
    sentences_ = std::move(recording->sentences);
    recording_ = std::make_shared<const std::vector<float>>(std::move(recording->samples));
    return true;
  }

  // run: a session over the recording until its three lines are in, then finished and stopped; the recognizer
  // gives the words of each sentence the scores of `scores`; `tune` changes the services and the configuration.
  void run(SessionRun& result, std::vector<std::vector<float>> scores = {},
           const std::function<void(EngineServices&, SessionConfig&)>& tune = {}) {
    testing::FakeEngine fake;
    auto log = std::make_shared<CommandLog>();
    fake.translation_worker->end_after = "RecognitionEnded";
    fake.translation_worker->on_command = [log](const Command& command, TranslationWorkerInputs&) {
      std::lock_guard lock(log->mutex);
      log->names.emplace_back(command_name(command));
      if (const auto* line = std::get_if<Command::Line>(&command.value)) log->lines.push_back(line->line);
      if (const auto* partial = std::get_if<Command::Partial>(&command.value))
        log->partial_ids.push_back(partial->line_id);
      log->changed.notify_all();
    };

    auto calls = std::make_shared<RecognizerCalls>();
    EngineServices services = testing::recording_services(
        fake, [this, calls, &scores] { return std::make_unique<ScriptedRecognizer>(sentences_, calls, scores); });

    SessionConfig config = testing::recording_config(recording_);
    if (tune) tune(services, config);
    auto session = live_session_start(std::move(config), services);
    ASSERT_TRUE(session) << session.error().message;
    base::Receiver<Event> events = session->events();
    Controls controls = *live_session_controls(*session);

    ASSERT_TRUE(log->await_lines(3)) << "lines so far: " << log->lines.size();
    controls_finish(controls);
    ASSERT_TRUE(fake.journal->await("translate: RecognitionEnded"));
    ASSERT_TRUE(fake.journal->await("translate: end"));
    live_session_stop(*session);
    result.events = testing::drain_events(events);
    {
      std::lock_guard lock(log->mutex);
      result.lines = log->lines;
      result.command_names = log->names;
    }
    std::lock_guard lock(calls->mutex);
    result.calls = calls->calls;
    result.switched_to = calls->switched_to;
  }

  // expect_three_lines: what every session over the three sentences shows, whatever the recognizer's scores.
  void expect_three_lines(const SessionRun& run) {
    const std::vector<Event>& seen = run.events;
    // A clean stop: nothing failed, the loop ended, the worker was told.
    EXPECT_THAT(testing::failures(seen), ::testing::IsEmpty());

    // Loading, then listening to the recording, then the first partial.
    const long loading = first_index(seen, [](const Event& e) {
      const auto* status = std::get_if<Event::Status>(&e.value);
      return status && status->status == SessionStatus{SessionStatus::Loading{.what = "speech recognition"}};
    });
    const long listening = first_index(seen, [](const Event& e) {
      const auto* status = std::get_if<Event::Status>(&e.value);
      return status && status->status == SessionStatus{SessionStatus::Listening{.device = "recording"}};
    });
    const long first_partial =
        first_index(seen, [](const Event& e) { return std::holds_alternative<Event::Partial>(e.value); });
    ASSERT_GE(loading, 0);
    ASSERT_GT(listening, loading);
    ASSERT_GT(first_partial, listening);

    // One line per sentence, in order, with the scripted text, numbered upwards, over the sentence's audio.
    const std::vector<FinishedLine>& lines = run.lines;
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const Sentence& sentence = sentences_[i];
      EXPECT_EQ(lines[i].text, sentence.text);
      if (i > 0) {
        EXPECT_GT(lines[i].line_id, lines[i - 1].line_id);
        EXPECT_GE(lines[i].from, lines[i - 1].to);
      }
      EXPECT_LT(lines[i].from, lines[i].to);
      EXPECT_LE(lines[i].from, static_cast<double>(sentence.begin) / kRecordingRate + 0.1);
      EXPECT_GE(lines[i].to, static_cast<double>(sentence.end) / kRecordingRate - 0.1);
      EXPECT_LE(lines[i].to, static_cast<double>(sentence.end) / kRecordingRate + 1.5);
      EXPECT_FALSE(lines[i].language);
      EXPECT_FALSE(lines[i].main_pair);
    }

    // "heard" for each line, with the line's number and span, after that line's partials and before the next's.
    const auto heard = all_of<Event::Heard>(seen);
    ASSERT_EQ(heard.size(), 3u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(heard[i]->id, lines[i].line_id);
      EXPECT_DOUBLE_EQ(heard[i]->from, lines[i].from);
      EXPECT_DOUBLE_EQ(heard[i]->to, lines[i].to);
      EXPECT_EQ(heard[i]->mark, false);
    }
    std::uint64_t shown_up_to = 0;
    std::size_t heard_so_far = 0;
    std::vector<std::uint64_t> partial_ids;
    for (const Event& event : seen) {
      if (const auto* partial = std::get_if<Event::Partial>(&event.value)) {
        EXPECT_GE(partial->id, shown_up_to) << "line numbers only grow";
        shown_up_to = partial->id;
        if (heard_so_far < heard.size()) {
          EXPECT_LE(partial->id, heard[heard_so_far]->id);
        }
        EXPECT_EQ(partial->lang, (Lang{.source = "en", .target = "ko"}));
        partial_ids.push_back(partial->id);
      } else if (std::holds_alternative<Event::Heard>(event.value)) {
        ++heard_so_far;
      }
    }
    for (const FinishedLine& line : lines) {
      EXPECT_THAT(partial_ids, ::testing::Contains(line.line_id)) << "every line was shown as a partial first";
    }

    // The worker was offered drafts of the partials and of each pause's early text, and told the recognition
    // ended.
    EXPECT_THAT(run.command_names, ::testing::Contains("Partial"));
    EXPECT_THAT(run.command_names, ::testing::Contains("LineDraft"));
    ASSERT_FALSE(run.command_names.empty());
    EXPECT_EQ(run.command_names.back(), "RecognitionEnded");

    // The early recognition in each pause served as the final one: every sentence was recognized in full once.
    const auto finals = std::count_if(run.calls.begin(), run.calls.end(),
                                      [](const testing::RecognizerCall& call) { return !call.partial; });
    EXPECT_EQ(finals, 3);
  }

  std::vector<Sentence> sentences_;
  Samples recording_;
  std::string skipped_;
};

TEST_F(SessionEndToEnd, ThreeSpokenSentencesBecomeThreeLines) {
  if (!speak(testing::kSpokenTexts)) GTEST_SKIP() << skipped_;
  SessionRun session;
  run(session);
  if (HasFatalFailure()) return;
  expect_three_lines(session);
  for (const FinishedLine& line : session.lines) EXPECT_THAT(line.unsure, ::testing::IsEmpty()) << "no scores";
}

// The recognizer is unsure of words in every line: a backchannel carries none, the next line its unsure words,
// and the line after it none, since a list reaches the worker at most once in ten lines.
TEST_F(SessionEndToEnd, ALineCarriesTheWordsTheRecognizerWasUnsureOfAndABackchannelNone) {
  if (!speak({"Yeah, sure.", "The weather is lovely today.", "We will meet again at noon."})) GTEST_SKIP() << skipped_;
  SessionRun session;
  run(session, {{-2.0f, -2.0f}, {-0.1f, -0.2f, -0.1f, -1.2f, -0.7f}, {-2.0f, -2.0f, -2.0f, -2.0f, -2.0f, -2.0f}});
  if (HasFatalFailure()) return;
  expect_three_lines(session);
  ASSERT_EQ(session.lines.size(), 3u);
  EXPECT_THAT(session.lines[0].unsure, ::testing::IsEmpty());
  EXPECT_THAT(session.lines[1].unsure, ::testing::ElementsAre("lovely", "today"));
  EXPECT_THAT(session.lines[2].unsure, ::testing::IsEmpty());
}

using cloud::fakes::RecordedMessage;
using cloud::fakes::WsAction;

// BoostSessionTest: sessions with Boost recognition, the realtime service played by the fake server.
class BoostSessionTest : public SessionEndToEnd {
 protected:
  void SetUp() override {
    if (!speak(testing::kSpokenTexts)) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(kit_.start());
  }

  // with_boost: the engine's Boost against the fake service; a clean end sets the recognizer's language again.
  // The recording plays in real time, so that the cloud's connection is up before the first stretch ends.
  std::function<void(EngineServices&, SessionConfig&)> with_boost(bool paced) {
    return [this, paced](EngineServices& services, SessionConfig& config) {
      BoostCloud cloud{.url = kit_.server->url("wss", cloud::fakes::kSonioxPath), .roots = kit_.roots};
      cloud.tokens = [](const cloud::TokenServiceSettings&) {
        return std::make_shared<cloud::fakes::ScriptedTokens>(
            base::system_clock(), std::vector<cloud::TokenResult>{cloud::fakes::grant("t0k3n", 3600)});
      };
      services.boost = std::make_shared<CloudBoost>(SystemSessionOptions{.cloud = std::move(cloud)});
      config.boost_route = BoostRoute{.base_url = "https://tokens.invalid", .credential = "c", .device = "d"};
      config.language_reset = true;
      config.audio_source.paced = paced;
    };
  }

  // answer_speech: the service hears " cloud" in every block of audio that overlaps a sentence, and answers
  // each finalize.
  void answer_speech() {
    auto sent = std::make_shared<std::uint64_t>(0);
    kit_.server->websocket(std::string(cloud::fakes::kSonioxPath),
                           {.on_message = [sent, sentences = sentences_](const RecordedMessage& m) {
                             std::vector<WsAction> answer;
                             if (m.kind == RecordedMessage::Kind::Binary) {
                               const std::uint64_t from = *sent;
                               *sent += m.data.size() / 2;
                               const bool speech =
                                   std::any_of(sentences.begin(), sentences.end(), [&](const Sentence& sentence) {
                                     return from<sentence.end&& * sent> sentence.begin;
                                   });
                               if (speech) {
                                 answer.push_back(WsAction::text(cloud::fakes::tokens_message(
                                     {cloud::fakes::final_token(" cloud", from / 16, *sent / 16)},
                                     static_cast<std::int64_t>(*sent / 16))));
                               }
                             }
                             if (m.data == R"({"type":"finalize"})") {
                               answer.push_back(WsAction::text(cloud::fakes::tokens_message(
                                   {cloud::fakes::marker("<fin>")}, static_cast<std::int64_t>(*sent / 16))));
                             }
                             return answer;
                           }});
  }

  // expect_device_back: the box held the device recognizer at the end, and the cloud's thread is gone.
  static void expect_device_back(const SessionRun& run) {
    EXPECT_THAT(run.switched_to, ::testing::Contains("en"));
    EXPECT_THAT(base::live_thread_names(), ::testing::Not(::testing::Contains("tavro-boost-recognition")));
  }

  static long notices_of(const SessionRun& run, NoticeKind kind) {
    return std::count_if(run.events.begin(), run.events.end(), [kind](const Event& event) {
      const auto* notice = std::get_if<Event::Notice>(&event.value);
      return notice && notice_kind(notice->notice) == kind;
    });
  }

  cloud::fakes::ServerKit kit_;
};

TEST_F(BoostSessionTest, WhileTheCloudAnswersTheLinesCarryItsWords) {
  answer_speech();
  SessionRun session;
  run(session, {}, with_boost(true));
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.lines.size(), 3u);
  for (std::size_t i = 0; i < session.lines.size(); ++i) {
    EXPECT_THAT(session.lines[i].text, ::testing::HasSubstr("loud")) << session.lines[i].text;
    EXPECT_NE(session.lines[i].text, sentences_[i].text);
  }
  EXPECT_GE(notices_of(session, NoticeKind::RecognitionInCloud), 1);
  EXPECT_EQ(notices_of(session, NoticeKind::RecognitionOnDevice), 0);
  expect_device_back(session);
}

TEST_F(BoostSessionTest, WhenTheServiceRefusesTheDevicesWordsMakeTheLinesAndOneNoticeSaysSo) {
  kit_.server->answer(std::string(cloud::fakes::kSonioxPath), {.status = 401});
  SessionRun session;
  run(session, {}, with_boost(true));
  if (HasFatalFailure()) return;
  ASSERT_EQ(session.lines.size(), 3u);
  for (std::size_t i = 0; i < session.lines.size(); ++i) EXPECT_EQ(session.lines[i].text, sentences_[i].text);
  EXPECT_EQ(notices_of(session, NoticeKind::RecognitionOnDevice), 1);
  EXPECT_EQ(notices_of(session, NoticeKind::RecognitionInCloud), 0);
  expect_device_back(session);
}

}  // namespace
}  // namespace tavro::engine
