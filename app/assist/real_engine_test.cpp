// Both assists over the real engine: settings naming the tiny generated Whisper model, the real llama-server
// with the tiny model and a recording of three sentences spoken by espeak-ng go through the program's runs
// (their configuration, the assists' own session over the program's engine services) to the pages' records.
// The tiny models say nonsense: these tests are about the way a run's events take, not about their words.
// The App runs on the real clock, as the engine beside it does.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "asr/nemotron/request.h"
#include "assist/my_speech/my_speech.h"
#include "assist/my_speech/my_speech_start.h"
#include "assist/my_speech/program_my_speech.h"
#include "assist/speak_to_type/program_runs.h"
#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"
#include "platform/system_voices.h"
#include "test_paths.h"
#include "vad/testing/speech.h"

// The thread checker cannot see the synchronisation inside ONNX Runtime's thread pool, which is not built with
// it: reports whose stacks pass through the library are dropped, ours still count (the leak checker's list of
// this program is beside the camera's tests).
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() { return "race:libonnxruntime.so\n"; }

namespace tavro::app::assist {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Far beyond what a busy machine needs to load the tiny models, play the recording and translate its lines.
constexpr auto kRunLimit = 240s;

const std::vector<std::string> kSentences = {"The weather is lovely today.", "We will meet again at noon.",
                                             "Please bring the report with you."};

std::string count_of(const std::vector<json>& records, std::string_view kind) {
  return std::to_string(std::ranges::count_if(records, [&](const json& r) { return r.value("kind", "") == kind; }));
}

bool has_state(const std::vector<json>& records, std::string_view state) {
  return std::ranges::any_of(
      records, [&](const json& r) { return r.value("kind", "") == "state" && r.value("state", "") == state; });
}

std::size_t lines_in(const std::vector<json>& records) {
  return static_cast<std::size_t>(std::stoul(count_of(records, "line")));
}

class RealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = settings::settings_default();
    settings.llama_server = TAVRO_LLAMA_SERVER;
    settings.translation_model = TAVRO_TINY_LLAMA;
    settings.viewing_asr_model = std::string(TAVRO_WHISPER_FIXTURES) + "/whisper";
    t.real.clock = &base::system_clock();
  }

  // spoken: the three sentences, half a second before each and two and a half after, as the recording; false
  // when espeak-ng cannot speak here.
  bool spoken() {
    std::vector<float> samples;
    for (const std::string& text : kSentences) {
      auto said = vad::testing::spoken_samples(text, {.lead_s = 0.5, .tail_s = 2.5});
      if (!said) return false;
      samples.insert(samples.end(), said->begin(), said->end());
    }
    settings.my_speech_recording = t.home.file("three.wav", asr::wav_from_samples(samples)).string();
    return true;
  }

  core::App& make() {
    core::App& app = t.make_with(settings);
    EXPECT_TRUE(my_speech_commands_add(handlers, program_my_speech_runs({})));
    return app;
  }

  // command: the task command `name` from the speak window, run to its answer.
  std::optional<Result<json>> command(std::string name) {
    std::optional<Result<json>> got;
    (void)core::dispatch_command(
        *t.app,
        core::InvokeCall{std::move(name), core::CallArguments{json::object()}, "speak",
                         core::InvokeReply("test", [&](Result<json> reply) { got = std::move(reply); })},
        handlers);
    t.tasks.run_all();
    return got;
  }

  std::vector<json> to_speak() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "my-speech" && sent.target == "speak") out.push_back(sent.payload);
    }
    return out;
  }

  // until: waits in real time, a little at a time, for `done`; false after kRunLimit.
  static bool until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  settings::Settings settings;
  core::testing::TestApp t;
  core::CommandHandlers handlers;
};

// The speak window's start runs one session of the recording: "loading", "listening", then a line for each
// sentence, all to that window; its stop ends the run (the window shows its own paused state).
TEST_F(RealEngine, MySpeechFromTheSpeakWindowDeliversTheRecordingsThreeLinesAndStops) {
  if (!spoken()) GTEST_SKIP() << "espeak-ng cannot speak here";
  core::App& app = make();
  const auto started = command("my_speech_start");
  ASSERT_TRUE(started && *started);
  EXPECT_EQ(**started, nullptr);
  ASSERT_TRUE(until([&] { return lines_in(to_speak()) >= 3 || has_state(to_speak(), "failed"); }))
      << to_speak().size() << " records so far";
  std::vector<json> seen = to_speak();
  ASSERT_FALSE(has_state(seen, "failed")) << json(seen).dump();
  EXPECT_TRUE(has_state(seen, "loading"));
  EXPECT_TRUE(has_state(seen, "listening"));
  EXPECT_EQ(count_of(seen, "line"), "3") << json(seen).dump();
  const auto loading = std::ranges::find_if(seen, [](const json& r) { return r.value("state", "") == "loading"; });
  const auto listening = std::ranges::find_if(seen, [](const json& r) { return r.value("state", "") == "listening"; });
  const auto first_line = std::ranges::find_if(seen, [](const json& r) { return r.value("kind", "") == "line"; });
  EXPECT_LT(loading, listening);
  EXPECT_LT(listening, first_line);
  for (const json& line : seen) {
    if (line.value("kind", "") == "line") {
      EXPECT_EQ(line.value("mine", false), true) << line.dump();
    }
  }

  const auto stopped = command("my_speech_stop");
  ASSERT_TRUE(stopped && *stopped);
  EXPECT_EQ(**stopped, nullptr);
  EXPECT_TRUE(app.state().assist.my_speech.takers->copy().empty());
  EXPECT_FALSE(my_speech_running(app));
  EXPECT_FALSE(app.state().assist.my_speech.state->copy().has_value()) << "a later start begins afresh";
}

// A speak-to-type run over the same recording hands each of the session's records to the worker's channel and
// ends with its generation's SessionEnded once stopped, its controls slot empty by then.
TEST_F(RealEngine, SpeakToTypeHandsTheRecordingsRecordsToTheWorkerAndEndsWithSessionEnded) {
  if (!spoken()) GTEST_SKIP() << "espeak-ng cannot speak here";
  settings.speak_to_type_language = "en";
  core::App& app = t.make_with(settings);
  const SpeakToTypeRuns runs = program_speak_to_type_runs({});
  Result<engine::SessionConfig> config = runs.setup(app, settings);
  ASSERT_TRUE(config) << config.error().message;

  auto [sender, received] = base::unbounded_channel<core::SpeakToTypeMessage>();
  SpeakToTypeRun run{.sender = std::move(sender), .generation = 4};
  std::thread thread(
      [&, run, config = std::move(*config)]() mutable { runs.engine_thread(app, std::move(config), run); });

  std::vector<json> records;
  std::optional<std::uint64_t> ended;
  const auto take = [&] {
    while (auto message = received.try_recv()) {
      if (auto* record = std::get_if<core::SpeakToTypeMessage::EngineRecord>(&message->value)) {
        EXPECT_EQ(record->generation, 4u);
        records.push_back(record->record);
      } else if (auto* end = std::get_if<core::SpeakToTypeMessage::SessionEnded>(&message->value)) {
        ended = end->generation;
        EXPECT_FALSE(run.controls->copy().has_value()) << "the slot is emptied before the end is sent";
      }
    }
  };
  const bool heard = until([&] {
    take();
    return lines_in(records) >= 3 || ended || has_state(records, "failed");
  });
  EXPECT_TRUE(heard);
  EXPECT_FALSE(has_state(records, "failed")) << json(records).dump();
  EXPECT_TRUE(has_state(records, "listening"));
  EXPECT_EQ(count_of(records, "line"), "3") << json(records).dump();

  run.stop->store(true);
  EXPECT_TRUE(until([&] {
    take();
    return ended.has_value();
  }));
  thread.join();
  EXPECT_EQ(ended, std::optional<std::uint64_t>(4));
}

// A recording of another format is refused before any session: my speech's window hears why and stays a
// listener, and speak-to-type's configuration carries the same error.
TEST_F(RealEngine, ARecordingNotOf16KilohertzMono16BitFailsTheStartWithItsReason) {
  auto wav = platform::wav_file_bytes(std::vector<std::int16_t>(22050, 0), 22050);
  ASSERT_TRUE(wav);
  settings.my_speech_recording = t.home.file("cd.wav", *wav).string();
  const std::string reason = settings.my_speech_recording + ": needs 16 kHz mono 16-bit audio";
  core::App& app = make();

  const auto started = command("my_speech_start");
  ASSERT_TRUE(started && *started);
  EXPECT_EQ(**started, nullptr);
  EXPECT_EQ(
      to_speak(),
      (std::vector<json>{{{"kind", "state"}, {"state", "failed"}, {"code", "models-missing"}, {"error", reason}}}));
  EXPECT_FALSE(my_speech_running(app));
  EXPECT_TRUE(app.state().assist.my_speech.takers->copy().contains("speak")) << "a later start tries again";

  const Result<engine::SessionConfig> typing = program_speak_to_type_runs({}).setup(app, settings);
  ASSERT_FALSE(typing);
  EXPECT_EQ(typing.error().message, reason);
}

}  // namespace
}  // namespace tavro::app::assist
