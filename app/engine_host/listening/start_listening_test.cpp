#include "engine_host/listening/start_listening.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "engine_host/listening/live_start.h"
#include "engine_host/listening/session_build.h"
#include "engine_host/testing/host_test_support.h"
#include "settings/file.h"

namespace tavro::app::engine_host {
namespace {

using ::testing::ElementsAre;
using testing::engine_payloads;

// Started: the runs the engine slot handed a host, as that host saw them.
class Started {
 public:
  // body: a host that notes its run and holds until its stop flag rises.
  LiveHostBody body() {
    return [this](app::core::App&, LiveRun run) {
      {
        std::lock_guard lock(mutex_);
        runs_.push_back({run.config.pack.source, run.screen, run.options.extras.condensed});
      }
      changed_.notify_all();
      run.host.flags.stop->wait(false);
    };
  }
  struct Run {
    std::string source;
    ScreenFlags screen;
    bool condensed = false;
  };
  Run await_first() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !runs_.empty(); });
    return runs_.front();
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return runs_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Run> runs_;
};

class StartListeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.derived.session_config_build = [this](app::core::App&,
                                            const settings::Settings& copy) -> Result<app::core::SessionBuild> {
      builds.push_back(copy);
      if (!build_works) return fail(ErrorKind::NotFound, "asr_model not found");
      app::core::SessionBuild built;
      built.setup.config.pack = {.source = "ja", .target = "ko"};
      built.setup.extras.condensed = true;
      return built;
    };
  }

  app::core::App& make(settings::Settings settings = settings::settings_default()) {
    app = &t.make_with(std::move(settings));
    return *app;
  }
  std::vector<std::string> events_named(std::string_view name) {
    std::vector<std::string> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == name) out.push_back(sent.payload.dump());
    }
    return out;
  }
  std::filesystem::path config_file() { return app->state().settings_path(); }

  Started started;                      // outlives the App, whose end stops and joins the hosts that notify it
  std::atomic<bool> captioning{false};  // a media file's run, as the watching mode's hook reports it
  app::core::testing::TestApp t;
  app::core::App* app = nullptr;
  bool build_works = true;
  std::vector<settings::Settings> builds;
};

TEST_F(StartListeningTest, StartsTheRunWithTheSessionItsScreenFlagsAndTheTray) {
  settings::Settings settings = settings::settings_default();
  settings.screen_terms = true;
  make(settings);
  start_listening(*app, started.body());
  const Started::Run run = started.await_first();
  EXPECT_EQ(run.source, "ja");
  EXPECT_TRUE(run.condensed);
  EXPECT_TRUE(run.screen.screen_terms);
  EXPECT_FALSE(run.screen.slides);
  EXPECT_TRUE(app->state().engine.engine_alive());
}

TEST_F(StartListeningTest, WhileAMediaFileIsCaptionedAStartOnlySendsTheBusyNotice) {
  captioning.store(true);
  t.viewing.file_captions_running = [this](app::core::App&) { return captioning.load(); };
  make();
  start_listening(*app, started.body());
  EXPECT_TRUE(builds.empty());
  EXPECT_EQ(started.count(), 0u);
  EXPECT_FALSE(app->state().engine.engine_alive());
  EXPECT_THAT(engine_payloads(t.emitter),
              ElementsAre(nlohmann::json{{"kind", "notice"}, {"notice", "file-captions-busy"}}));
  // The slot's own start drops a configuration while the run exists.
  engine_slot_start(*app, {}, {}, {}, false, started.body());
  EXPECT_EQ(started.count(), 0u);

  captioning.store(false);
  start_listening(*app, started.body());
  (void)started.await_first();
}

TEST_F(StartListeningTest, ASecondStartWhileAliveOnlyReannouncesTheLastStatus) {
  make();
  start_listening(*app, started.body());
  (void)started.await_first();
  const nlohmann::json listening = {{"kind", "state"}, {"state", "listening"}, {"device", "Mic"}};
  app->state().engine.cells().status->replace(listening);

  start_listening(*app, started.body());
  EXPECT_EQ(builds.size(), 1u);
  EXPECT_EQ(started.count(), 1u);
  EXPECT_THAT(engine_payloads(t.emitter), ElementsAre(listening));
}

TEST_F(StartListeningTest, MissingModelsGiveOneFailedStateWithItsCodeAndNothingStarts) {
  build_works = false;
  make();
  start_listening(*app, started.body());
  const std::vector<nlohmann::json> sent = engine_payloads(t.emitter);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0],
            (nlohmann::json{
                {"kind", "state"}, {"state", "failed"}, {"code", "models-missing"}, {"error", "asr_model not found"}}));
  EXPECT_FALSE(app->state().engine.engine_present());
}

TEST_F(StartListeningTest, CudaIsNoticedFirstAndTheStartGoesOn) {
  build_works = false;
  settings::Settings settings = settings::settings_default();
  settings.accelerator = "cuda";
  make(settings);
  start_listening(*app, started.body());
  const std::vector<nlohmann::json> sent = engine_payloads(t.emitter);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], (nlohmann::json{{"kind", "notice"}, {"notice", "no-cuda-build"}}));
  EXPECT_EQ(sent[1]["state"], "failed");
  EXPECT_EQ(builds.size(), 1u);
}

TEST_F(StartListeningTest, TheLanguageMemoryIsClearedSavedOnceAndAnnouncedOnce) {
  build_works = false;
  settings::Settings settings = settings::settings_default();
  settings.meeting_pinned = "ja";
  make(settings);
  start_listening(*app, started.body());

  const settings::Settings now = app->state().settings_in_force();
  EXPECT_EQ(now.meeting_pinned, "");
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0].meeting_pinned, "");  // the session is built from the cleared copy
  EXPECT_EQ(events_named("settings").size(), 1u);
  auto saved = base::read_file(config_file(), 1 << 20);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->find("\"meeting_pinned\": \"ja\""), std::string::npos);
}

TEST_F(StartListeningTest, AClearMemoryWritesNothingAndAnnouncesNothing) {
  build_works = false;
  make();
  start_listening(*app, started.body());
  EXPECT_FALSE(std::filesystem::exists(config_file()));
  EXPECT_TRUE(events_named("settings").empty());
}

TEST_F(StartListeningTest, AnUnreadableSettingsFileIsLeftAloneButTheMemoryIsStillClearedAndAnnounced) {
  build_works = false;
  app::core::App& made = t.make();
  const std::filesystem::path path = base::program_folders(made.folders()).config / "config.json";
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "{ not json";
  auto file = std::make_unique<settings::SettingsFile>(path);
  settings::Settings loaded = file->load(std::nullopt);
  ASSERT_TRUE(file->backup_pending());
  loaded.viewing_heard = "en";
  made.register_state(std::make_unique<app::core::AppState>(
      std::move(file), std::move(loaded), false, engine::LiveWarmShare::warm_share_new(made.warm_share_options())));
  app = &made;

  start_listening(*app, started.body());
  EXPECT_EQ(app->state().settings_in_force().viewing_heard, "");
  EXPECT_EQ(events_named("settings").size(), 1u);
  auto kept = base::read_file(path, 1 << 20);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, "{ not json");
  EXPECT_FALSE(std::filesystem::exists(settings::backup_path_for(path)));
}

struct FlagsCase {
  std::string profile;
  std::string caption_language;
  ScreenFlags expected;
};

TEST(ScreenFlagsOf, ViewingReadsNothingAndSlidesWantTranslationOrATalk) {
  const std::vector<FlagsCase> cases = {
      {"viewing", "translated", {.screen_terms = false, .slides = false}},
      {"meeting", "same", {.screen_terms = true, .slides = false}},
      {"meeting", "translated", {.screen_terms = true, .slides = true}},
      {"talk", "same", {.screen_terms = true, .slides = true}},
  };
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.profile + " / " + c.caption_language);
    settings::Settings settings = settings::settings_default();
    settings.screen_terms = true;
    settings.slide_translation = true;
    settings.profile = c.profile;
    settings.caption_language = c.caption_language;
    const ScreenFlags flags = screen_flags_of(settings);
    EXPECT_EQ(flags.screen_terms, c.expected.screen_terms);
    EXPECT_EQ(flags.slides, c.expected.slides);
  }
}

// Driven: moves the test program's manual clock on while the host waits on it, until the App (and with it
// the host) is gone.
struct Driven {
  explicit Driven(app::core::testing::TestApp& t)
      : t(t), driver([this] { testing::drive_until_done(this->t.clock, done); }) {}
  ~Driven() {
    t.windows.set_event_sink(nullptr);
    t.app.reset();
    done.store(true);
    driver.join();
  }
  app::core::testing::TestApp& t;
  std::atomic<bool> done{false};
  std::thread driver;
};

// The real session, services and host over model files that are empty: the start reports its loading and
// then fails, naming the recognizer.
TEST(StartListeningForReal, EmptyModelFilesReportLoadingThenAFailedStateNamingTheRecognizer) {
  app::core::testing::TestApp t;
  Driven driven(t);
  t.derived = program_settings_derived();
  settings::Settings settings = settings::settings_default();
  settings.asr_model = t.home.file("models/parakeet.onnx", "").string();
  settings.llama_server = t.home.file("llama/llama-server", "").string();
  settings.translation_model = t.home.file("models/translate.gguf", "").string();
  settings.speakers = false;
  settings.notice_accepted = 4;
  settings.adult_confirmed = true;
  app::core::App& app = t.make_with(settings);

  start_listening(app);
  std::vector<nlohmann::json> states;
  for (std::size_t seen = 1; states.empty() || states.back()["state"] != "failed"; ++seen) {
    ASSERT_TRUE(t.emitter.await_sent(seen, std::chrono::seconds(60))) << "no failed state came";
    const auto sent = t.emitter.sent();
    if (sent[seen - 1].event == "engine" && sent[seen - 1].payload.value("kind", "") == "state") {
      states.push_back(sent[seen - 1].payload);
    }
  }
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states.front()["state"], "loading");
  EXPECT_EQ(states.back()["recognizer"], "parakeet");
  EXPECT_TRUE(states.back().contains("error"));
}

}  // namespace
}  // namespace tavro::app::engine_host
