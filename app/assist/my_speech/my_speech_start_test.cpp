// The start and stop commands of my speech over a test App with fake runs: catching up, replacing the meeting's
// run, the preview, missing models, the memory beside a meeting and the warm-up's release.
#include "assist/my_speech/my_speech_start.h"

#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "assist/my_speech/my_speech.h"
#include "core/commands/dispatch.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "engine/models/live_warm_share.h"

namespace tavro::app::assist {
namespace {

using nlohmann::json;

class MySpeechStart : public ::testing::Test {
 protected:
  MySpeechStart() {
    runs.setup = [this](core::App&, const settings::Settings&) -> Result<engine::SessionConfig> {
      if (setup_error) return fail(ErrorKind::NotFound, *setup_error);
      engine::SessionConfig config;
      config.accelerator = runtime::Cuda{};
      return config;
    };
    runs.run_thread = [this](core::App&, engine::SessionConfig config, MySpeechRunContext context) {
      {
        std::lock_guard lock(mutex);
        configs.push_back(config);
      }
      context.stop->wait(false);
    };
    runs.preview_thread = [this](core::App&, MySpeechRunContext context) {
      ++previews;
      context.stop->wait(false);
    };
    runs.memory_fit = [this](core::App&, const engine::SessionConfig&) {
      ++fit_asked;
      return fit;
    };
    runs.reader_start = [](core::App&, const settings::Settings&,
                           VoiceReport) -> Result<std::shared_ptr<core::ReadAloudReader>> {
      return fail(ErrorKind::InvalidInput, "same-device");
    };
  }
  ~MySpeechStart() override {
    if (t.app) my_speech_halt(*t.app);
  }

  core::App& make(settings::Settings s = settings::settings_default()) {
    core::App& app = t.make_with(std::move(s));
    EXPECT_TRUE(my_speech_commands_add(handlers, runs));
    return app;
  }

  // command: the task command `name` from `window`, run to its answer.
  json command(std::string name, std::string window) {
    std::optional<Result<json>> got;
    (void)core::dispatch_command(
        *t.app,
        core::InvokeCall{std::move(name), core::CallArguments{json::object()}, std::move(window),
                         core::InvokeReply("test", [&](Result<json> reply) { got = std::move(reply); })},
        handlers);
    t.tasks.run_all();
    EXPECT_TRUE(got && *got) << (got ? got->error().message : "no reply");
    return got && *got ? **got : json("no answer");
  }

  std::vector<json> my_speech_to(std::string_view label) {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent())
      if (sent.event == "my-speech" && sent.target == label) out.push_back(sent.payload);
    return out;
  }

  void await_started(std::size_t count) {
    for (int i = 0; i < 30'000 && started() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(started(), count);
  }

  std::size_t started() {
    std::lock_guard lock(mutex);
    return configs.size();
  }

  core::testing::TestApp t;
  core::CommandHandlers handlers;
  MySpeechRuns runs;
  std::optional<std::string> setup_error;
  engine::MemoryFit fit;
  std::atomic<int> fit_asked{0};
  std::atomic<int> previews{0};
  std::mutex mutex;
  std::vector<engine::SessionConfig> configs;
};

TEST_F(MySpeechStart, AWindowOfAnotherLabelChangesNothingAndBothCommandsAnswerNull) {
  make();
  EXPECT_EQ(command("my_speech_start", "captions"), nullptr);
  EXPECT_EQ(command("my_speech_stop", "captions"), nullptr);
  EXPECT_TRUE(t.app->state().assist.my_speech.takers->copy().empty());
  EXPECT_EQ(started(), 0u);
  EXPECT_TRUE(t.emitter.sent().empty());
}

TEST_F(MySpeechStart, AStartWithoutAMeetingDropsTheWarmUpAndRunsKoreanIntoEnglishFollowingTheOtherSide) {
  make();
  const std::uint64_t generation = t.app->state().engine.warm_share()->generation();
  EXPECT_EQ(command("my_speech_start", "speak"), nullptr);
  ASSERT_TRUE(my_speech_running(*t.app));
  await_started(1);
  EXPECT_GT(t.app->state().engine.warm_share()->generation(), generation);
  EXPECT_EQ(fit_asked.load(), 0);
  std::lock_guard lock(mutex);
  ASSERT_FALSE(configs.empty());
  EXPECT_EQ(configs[0].pack, (engine::LanguagePair{.source = "ko", .target = "en"}));
  EXPECT_TRUE(configs[0].follow_other_language);
  EXPECT_FALSE(configs[0].meeting_only);
  EXPECT_EQ(configs[0].mic_share, t.app->state().mic_share);
  EXPECT_EQ(configs[0].mic_share_mode, engine::MicShareMode::Lend) << "the run lends its recognizer to the meeting";
  EXPECT_EQ(configs[0].hush, t.app->state().hush);
}

TEST_F(MySpeechStart, TheOtherSidesLastLanguageGivesThePack) {
  make();
  ASSERT_TRUE(core::my_speech_pack_update(*t.app->state().assist.my_speech.pack, "ja"));
  (void)command("my_speech_start", "room");
  await_started(1);
  std::lock_guard lock(mutex);
  ASSERT_EQ(configs.size(), 1u);
  EXPECT_EQ(configs[0].pack, (engine::LanguagePair{.source = "ko", .target = "ja"}));
}

TEST_F(MySpeechStart, ASecondWindowCatchesUpWithoutASecondSessionAndAWindowReplacesTheMeetingsRun) {
  make();
  ASSERT_TRUE(my_speech_take(*t.app, "meeting"));
  my_speech_restart(*t.app, runs);
  ASSERT_TRUE(t.app->state().assist.my_speech.meeting_only.load());
  (void)command("my_speech_start", "speak");  // replaces the meeting's run
  EXPECT_FALSE(t.app->state().assist.my_speech.meeting_only.load());
  my_speech_publish(*t.app, t.app->state().assist.my_speech.state, t.app->state().assist.my_speech.takers,
                    {{"kind", "state"}, {"state", "listening"}});
  (void)command("my_speech_start", "room");
  const auto to_room = my_speech_to("room");
  ASSERT_GE(to_room.size(), 1u);
  EXPECT_EQ(to_room[0], (json{{"kind", "state"}, {"state", "listening"}}));
  await_started(2);
  EXPECT_EQ(started(), 2u);  // the meeting's run and the window's, no third
  // Read aloud followed the settings after the window's start: off.
  const auto to_speak = my_speech_to("speak");
  ASSERT_FALSE(to_speak.empty());
  EXPECT_EQ(to_speak[0], (json{{"kind", "voice"}, {"state", "off"}}));
}

TEST_F(MySpeechStart, MissingModelsFailWithTheirCodeAndTheBuildersErrorAndTheWindowStaysATaker) {
  make();
  setup_error = "translation_model not found";
  (void)command("my_speech_start", "speak");
  const auto to_speak = my_speech_to("speak");
  ASSERT_EQ(to_speak.size(), 1u);
  EXPECT_EQ(to_speak[0], (json{{"kind", "state"},
                               {"state", "failed"},
                               {"code", "models-missing"},
                               {"error", "translation_model not found"}}));
  EXPECT_TRUE(t.app->state().assist.my_speech.takers->copy().contains("speak"));
  EXPECT_FALSE(my_speech_running(*t.app));
  setup_error.reset();
  (void)command("my_speech_start", "speak");  // a later start tries again
  EXPECT_TRUE(my_speech_running(*t.app));
}

TEST_F(MySpeechStart, BesideAMeetingTheMemoryDecides) {
  struct Case {
    const char* what;
    engine::MemoryFit fit;
    bool runs;
    json last;
  };
  const Case cases[] = {
      {"no room",
       engine::MemoryFit{engine::MemoryFit::Short{.known = true, .free_mb = 900, .needed_mb = 1600}},
       false,
       {{"kind", "state"}, {"state", "failed"}, {"code", "no-room"}, {"free_mb", 900}, {"needed_mb", 1600}}},
      {"unknown",
       engine::MemoryFit{engine::MemoryFit::Short{.known = false, .needed_mb = 1600}},
       true,
       {{"kind", "notice"}, {"notice", "gpu-memory-unknown"}, {"needed_mb", 1600}}},
      {"fits", {}, true, {{"kind", "voice"}, {"state", "off"}}},
  };
  make();
  core::testing::HeldHost meeting(t.app->state().engine);
  const std::uint64_t generation = t.app->state().engine.warm_share()->generation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fit = c.fit;
    (void)command("my_speech_start", "speak");
    EXPECT_EQ(my_speech_running(*t.app), c.runs);
    const auto to_speak = my_speech_to("speak");
    ASSERT_FALSE(to_speak.empty());
    // After the notice comes read aloud's state.
    EXPECT_EQ(c.runs && c.fit.fits() ? to_speak.back() : to_speak[to_speak.size() - (c.runs ? 2 : 1)], c.last);
    (void)command("my_speech_stop", "speak");
    EXPECT_FALSE(my_speech_running(*t.app));
  }
  EXPECT_EQ(t.app->state().engine.warm_share()->generation(), generation);  // the meeting keeps its warm-up
}

TEST_F(MySpeechStart, InPreviewModeThePreviewPlaysWithoutAConfigurationOrAMemoryCheck) {
  t.env["TAVRO_PREVIEW"] = "1";
  make();
  setup_error = "would fail";
  (void)command("my_speech_start", "speak");
  for (int i = 0; i < 30'000 && previews.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(previews.load(), 1);
  EXPECT_EQ(fit_asked.load(), 0);
  EXPECT_TRUE(my_speech_to("speak").empty());
}

TEST_F(MySpeechStart, TheLastWindowStoppingEndsTheRun) {
  make();
  (void)command("my_speech_start", "speak");
  ASSERT_TRUE(my_speech_running(*t.app));
  (void)command("my_speech_stop", "room");  // never joined: nothing visible
  EXPECT_TRUE(my_speech_running(*t.app));
  (void)command("my_speech_stop", "speak");
  EXPECT_FALSE(my_speech_running(*t.app));
  EXPECT_TRUE(t.app->state().assist.my_speech.takers->copy().empty());
}

}  // namespace
}  // namespace tavro::app::assist
