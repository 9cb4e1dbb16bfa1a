#include "core/program_settings/settings_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/source.h"
#include "base/log.h"
#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/main_window.h"
#include "core/program_settings/settings_services.h"
#include "core/records/process_flags.h"
#include "core/testing/held_host.h"
#include "core/testing/test_app.h"
#include "core/window_actions/app_window_event.h"
#include "core/window_actions/window_open.h"
#include "core/windows/screens.h"
#include "settings/languages/video_language.h"
#include "settings/page_settings.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;
using testing::command_reply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TestApp;

// SettingsCommandsTest: the program's App over the fakes, with its settings in force and file.
struct SettingsCommandsTest : ::testing::Test {
  SettingsCommandsTest() {
    settings::Settings in_force = settings::settings_default();
    in_force.cloud_api_key = "secret-key";
    t.make_with(in_force);
    shown_themes().replace({});  // the record is the process's: other tests' windows leave entries
  }
  ~SettingsCommandsTest() override { shown_themes().replace({}); }

  // call: the reply of the page command `name` from the window `window`.
  Result<json> call(std::string name, json args, std::string window = "settings") {
    return command_reply(*t.app, std::move(name), std::move(args), std::move(window));
  }

  TestApp t;
};

TEST_F(SettingsCommandsTest, ASavedChangeReachesEveryWindowWithoutTheKey) {
  auto reply = call("save_settings", {{"patch", {{"caption_size", 44}}}});
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(reply->at("restarting"), false);
  EXPECT_EQ(reply->at("settings").at("caption_size"), 44);
  EXPECT_EQ(reply->at("settings").at("cloud_api_key"), "");

  const settings::Settings now = t.app->state().settings_in_force();
  EXPECT_EQ(now.caption_size, 44u);
  EXPECT_EQ(now.cloud_api_key, "secret-key");
  const auto sent = t.emitter.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "*");
  EXPECT_EQ(sent[0].event, "settings");
  EXPECT_EQ(sent[0].payload, settings::page_settings(now));
  EXPECT_EQ(base::testing::read_text(t.app->state().settings_path()), settings::settings_to_file_text(now));

  auto bad = call("save_settings", {{"patch", {{"caption_size", "big"}}}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_THAT(bad.error().message, ::testing::StartsWith("invalid type: string \"big\""));
  EXPECT_EQ(t.emitter.sent().size(), 1u);
}

// A patch naming `room_view` ends a one-on-one meeting even when the value does not change, so the live window
// goes back to the settings' own choice.
TEST_F(SettingsCommandsTest, RoomViewInAPatchEndsAOneOnOneMeeting) {
  ASSERT_TRUE(call("save_settings", {{"patch", {{"mode", "room"}, {"room_view", false}}}}).has_value());
  set_one_on_one(true);
  ASSERT_EQ(main_window(*t.app), "room");

  auto unchanged = call("save_settings", {{"patch", {{"room_view", false}}}});
  ASSERT_TRUE(unchanged.has_value()) << unchanged.error().message;
  EXPECT_FALSE(one_on_one());
  EXPECT_EQ(main_window(*t.app), "captions");

  set_one_on_one(true);
  ASSERT_TRUE(call("save_settings", {{"patch", {{"caption_size", 40}}}}).has_value());
  EXPECT_TRUE(one_on_one()) << "a patch without room_view leaves the meeting alone";
  set_one_on_one(false);
}

TEST_F(SettingsCommandsTest, TheRoomViewAndTheNotesWindowFollowTheCaptureExclusion) {
  ASSERT_TRUE(open(*t.app, "room").has_value());
  ASSERT_TRUE(open(*t.app, "notes").has_value());
  ASSERT_TRUE(call("save_settings", {{"patch", {{"hide_from_screen_capture", true}}}}).has_value());
  EXPECT_EQ(t.windows.content_protected("room"), Result<bool>(true));
  EXPECT_EQ(t.windows.content_protected("notes"), Result<bool>(true));
  ASSERT_TRUE(call("save_settings", {{"patch", {{"hide_from_screen_capture", false}}}}).has_value());
  EXPECT_EQ(t.windows.content_protected("room"), Result<bool>(false));
  EXPECT_EQ(t.windows.content_protected("notes"), Result<bool>(false));
}

TEST_F(SettingsCommandsTest, LiveActivityFollowsItsSetting) {
  ASSERT_TRUE(call("save_settings", {{"patch", {{"live_activity", false}}}}).has_value());
  EXPECT_FALSE(live_activity());
  ASSERT_TRUE(call("save_settings", {{"patch", {{"live_activity", true}}}}).has_value());
  EXPECT_TRUE(live_activity());
}

TEST_F(SettingsCommandsTest, GetSettingsAnswersFromTheSettingsInForce) {
  auto reply = call("get_settings", json::object());
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(reply->at("settings"), settings::page_settings(t.app->state().settings_in_force()));
  EXPECT_EQ(reply->at("listening"), false);
  EXPECT_EQ(reply->at("path"), t.app->state().settings_path().string());
  EXPECT_EQ(reply->at("pair"), (json{{"as_heard", false}, {"source", "en"}, {"target", "ko"}}));
  EXPECT_EQ(reply->at("error"), nullptr);
  EXPECT_EQ(reply->at("platform"), "linux");
  EXPECT_EQ(reply->at("system_theme"), "light");
  EXPECT_EQ(reply->at("screens"), json::array());

  t.windows.set_screens({.screens = {{"DP-1", 2560, 1440}, {"HDMI-1", 1920, 1080}}, .primary = "HDMI-1"});
  auto two = call("get_settings", json::object());
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->at("screens"), screens_list(t.windows.screens()));
  ASSERT_EQ(two->at("screens").size(), 2u);
  EXPECT_EQ(two->at("screens")[1].at("primary"), true);
}

// The readiness is kept between asks: a model file that appears shows after an install ends or the settings
// change, and not before.
TEST_F(SettingsCommandsTest, TheReadinessFollowsAnInstallWithoutASettingsChange) {
  base::testing::TempFolder models{"tavro-ready"};
  const std::filesystem::path speaker = models.path() / "speaker.onnx";
  ASSERT_TRUE(call("save_settings", {{"patch", {{"speaker_model", speaker.string()}}}}).has_value());
  const auto speaker_model = [this] {
    auto reply = call("get_settings", json::object());
    return reply ? reply->at("speaker_model") : json("no reply");
  };
  EXPECT_EQ(speaker_model(), "missing");

  (void)models.file("speaker.onnx", "m");
  EXPECT_EQ(speaker_model(), "missing") << "nothing changed that the readiness is kept for";
  ASSERT_TRUE(t.app->state().install_job.take(std::make_shared<base::StopFlag>(false)).has_value());
  EXPECT_EQ(speaker_model(), "missing") << "the install still runs";
  t.app->state().install_job.clear();
  EXPECT_EQ(speaker_model(), "ready");

  std::filesystem::remove(speaker);
  ASSERT_TRUE(call("save_settings", {{"patch", {{"caption_size", 40}}}}).has_value());
  EXPECT_EQ(speaker_model(), "missing");
}

// The pages show the pack the core chose ("ui_pack"): the setting, else the system's languages, else English;
// chosen again when the setting changes.
TEST(GetSettingsUiPack, TheCoreChoosesThePackThePagesShow) {
  struct Case {
    const char* ui_language;
    const char* system;  // LANGUAGE
    const char* pack;
    const char* saved;  // the setting saved next
    const char* pack_after;
  };
  const Case cases[] = {
      {"auto", "ko_KR:en_US", "ko", "ja", "ja"},
      {"auto", "fr_FR", "en", "ko", "ko"},
      {"ja", "ko_KR", "ja", "auto", "ko"},
      {"fr", "ja_JP", "ja", "en", "en"},
  };
  for (const Case& c : cases) {
    TestApp t;
    t.assets["i18n/index.json"] =
        R"([{"code":"en","name":"English"},{"code":"ko","name":"한국어"},{"code":"ja","name":"日本語"}])";
    t.env["LANGUAGE"] = c.system;
    settings::Settings in_force = settings::settings_default();
    in_force.ui_language = c.ui_language;
    t.make_with(in_force);
    auto first = command_reply(*t.app, "get_settings", json::object());
    ASSERT_TRUE(first.has_value()) << c.ui_language;
    EXPECT_EQ(first->at("ui_pack"), c.pack) << c.ui_language << " " << c.system;
    ASSERT_TRUE(command_reply(*t.app, "save_settings", {{"patch", {{"ui_language", c.saved}}}}).has_value());
    auto after = command_reply(*t.app, "get_settings", json::object());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->at("ui_pack"), c.pack_after) << c.saved << " " << c.system;
  }
}

TEST_F(SettingsCommandsTest, PinsThroughTheCommands) {
  auto pins = call("other_language_pins", json::object());
  ASSERT_TRUE(pins.has_value());
  EXPECT_EQ(*pins, json({"en", "ja", "zh", "es"}));
  ASSERT_TRUE(call("pin_other_language", {{"language", "zh"}}).has_value());
  EXPECT_EQ(t.app->state().settings_in_force().meeting_pinned, "zh");
  auto refused = call("pin_other_language", {{"language", "xx"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "no pack from xx for this meeting");
}

TEST_F(SettingsCommandsTest, AClosedWindowNoLongerDisagrees) {
  base::LogCapture log;
  ASSERT_TRUE(call("save_settings", {{"patch", {{"theme", "light"}}}}).has_value());
  ASSERT_TRUE(call("theme_shown", {{"theme", "dark"}}, "setup").has_value());
  EXPECT_THAT(log.lines(), ElementsAre("theme: windows disagree, expected light: setup=dark"));

  app_window_event(*t.app, {.label = "setup", .kind = WindowEventKind::Destroyed});
  ASSERT_TRUE(call("theme_shown", {{"theme", "light"}}, "captions").has_value());
  EXPECT_EQ(log.lines().size(), 1u);  // the setup window is gone: the captions window agrees with nothing left
}

TEST_F(SettingsCommandsTest, EachReportIsRecordedBeforeTheWindowsAreCompared) {
  ASSERT_TRUE(call("save_settings", {{"patch", {{"theme", "dark"}}}}).has_value());
  EXPECT_EQ(theme_shown_report(*t.app, "captions", "dark"), std::nullopt);
  EXPECT_EQ(theme_shown_report(*t.app, "room", "light"), "windows disagree, expected dark: room=light");
  // Following the system before the follower acted on a theme: the windows need only agree with each other.
  ASSERT_TRUE(call("save_settings", {{"patch", {{"theme", "system"}}}}).has_value());
  EXPECT_EQ(theme_shown_report(*t.app, "captions", "light"), std::nullopt);
  EXPECT_EQ(theme_shown_report(*t.app, "captions", "dark"),
            "windows disagree, expected one theme: captions=dark, room=light");
  // Once the follower knows the system's theme, the windows must show that one.
  t.app->followed_theme().replace(std::string("dark"));
  EXPECT_EQ(theme_shown_report(*t.app, "room", "dark"), std::nullopt);
  t.app->followed_theme().replace(std::string("light"));
  EXPECT_EQ(theme_shown_report(*t.app, "captions", "dark"),
            "windows disagree, expected light: captions=dark, room=dark");
}

// A change saved while a background restart is under way (the old session stopped, the next one not installed
// yet) restarts the session again: the restart under way was configured from the settings before the change.
TEST(SettingsEffects, AChangeSavedWhileARestartIsUnderWayRestartsAgain) {
  TestApp t;
  std::vector<std::string> restarts;
  t.restart_engine = [&](App&, const settings::Settings& s) { restarts.push_back(s.whisper_device); };
  t.make_with(settings::settings_default());
  ASSERT_TRUE(command_reply(*t.app, "save_settings", {{"patch", {{"whisper_device", "speakers"}}}}).has_value());
  EXPECT_THAT(restarts, IsEmpty()) << "no session, no restart";
  {
    const CountHold under_way(t.app->state().engine.cells().pending_restarts);
    ASSERT_TRUE(command_reply(*t.app, "save_settings", {{"patch", {{"whisper_device", "earphones"}}}}).has_value());
  }
  EXPECT_THAT(restarts, ElementsAre("earphones"));
}

// ProfileFitTest: settings whose meeting and video sessions both build (the video one on Whisper), with a
// session present and the GPU's free memory set by each test.
struct ProfileFitTest : ::testing::Test {
  ProfileFitTest() {
    settings::Settings in_force = settings::settings_default();
    in_force.models_dir = models.path().string();
    in_force.asr_model = models.folder("parakeet").string();
    models.folder(std::string(settings::kViewingModelFolder));
    in_force.llama_server = models.file("llama/llama-server").string();
    in_force.translation_model = models.file("translate.gguf").string();
    t.gpu.set_adapters({{.index = 0, .name = "Test GPU", .dedicated_memory = 8'000'000'000, .software = false}});
    t.make_with(in_force);
  }

  Result<json> save(json patch) { return command_reply(*t.app, "save_settings", json{{"patch", std::move(patch)}}); }

  base::testing::TempFolder models{"tavro-fit"};
  TestApp t;
};

const json kToVideos = {{"profile", "viewing"}, {"viewing_language", "auto"}};

TEST_F(ProfileFitTest, AProfileWhoseRecognizerFindsNoRoomIsRefusedAndNothingIsSaved) {
  t.gpu.set_free_memory(0, 100'000'000);
  testing::HeldHost host(t.app->state().engine);
  const settings::Settings before = t.app->state().settings_in_force();

  auto refused = save(kToVideos);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "mode-refused: 100 MB free on the GPU, 600 MB needed");
  EXPECT_EQ(t.app->state().settings_in_force().profile, before.profile);
  EXPECT_FALSE(std::filesystem::exists(t.app->state().settings_path())) << "nothing is saved";
  const auto sent = t.emitter.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "engine");
  EXPECT_EQ(sent[0].payload,
            (json{{"kind", "notice"}, {"notice", "mode-refused"}, {"free_mb", 100}, {"needed_mb", 600}}));
}

// Room enough, unknown free memory, or no session to replace: the change goes through.
TEST_F(ProfileFitTest, AProfileChangeGoesThroughWhenItFitsOrCannotBeMeasured) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> free;
    bool session;
  };
  const Case cases[] = {
      {"room enough", 2'000'000'000, true},
      {"free memory unknown", std::nullopt, true},
      {"no session", 100'000'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.gpu.set_free_memory(0, c.free);
    std::optional<testing::HeldHost> host;
    if (c.session) host.emplace(t.app->state().engine);
    auto saved = save(kToVideos);
    ASSERT_TRUE(saved.has_value()) << saved.error().message;
    EXPECT_EQ(t.app->state().settings_in_force().profile, "viewing");
    host.reset();
    ASSERT_TRUE(save({{"profile", "meeting"}}).has_value());
  }
}

// ProbedSound: application sound whose loopback probe answers as set; nothing else of it is asked here.
class ProbedSound final : public audio::AppSound {
 public:
  explicit ProbedSound(bool opens) : opens_(opens) {}
  audio::AudioResult<std::optional<audio::FoundApp>> app_find(const std::string&, bool) override {
    return std::optional<audio::FoundApp>();
  }
  audio::AudioResult<bool> app_moved_check(const std::string&, std::uint32_t,
                                           const std::vector<std::uint32_t>&) override {
    return false;
  }
  audio::AudioResult<audio::OpenedSource> loopback_open(const audio::SourceLinks&, std::uint32_t, audio::LoopbackMode,
                                                        const std::string&, std::optional<audio::AppInfo>) override {
    return std::unexpected(audio::AudioError{audio::AudioErrorKind::PcSoundWithoutOwn, "not here"});
  }
  int probes = 0;

 protected:
  bool loopback_probe() override {
    ++probes;
    return opens_;
  }

 private:
  bool opens_;
};

// Dubbing needs the PC's sound without the program's own: the settings offer it, and a session captures that
// way, only where the App's application sound can open such a loopback.
TEST(ProgramSound, DubbingIsOfferedAndCapturedOnlyWhereTheAppsSoundLeavesItsOwnOut) {
  struct Case {
    const char* name;
    std::optional<bool> probe;  // nullopt: the App has no application sound
    bool offered;
  };
  for (const Case& c : {Case{"no application sound", std::nullopt, false}, Case{"the probe fails", false, false},
                        Case{"the probe opens", true, true}}) {
    SCOPED_TRACE(c.name);
    TestApp t;
    std::shared_ptr<ProbedSound> sound;
    if (c.probe) t.app_sound = sound = std::make_shared<ProbedSound>(*c.probe);
    t.make_with(settings::settings_default());
    for (int i = 0; i < 2; ++i) {
      auto reply = command_reply(*t.app, "get_settings", json::object());
      ASSERT_TRUE(reply.has_value()) << reply.error().message;
      EXPECT_EQ(reply->at("dub_supported"), c.offered);
    }
    EXPECT_EQ(program_settings_services(*t.app).loopback_supported(), c.offered);
    if (sound) {
      EXPECT_EQ(sound->probes, 1) << "the probe runs once for the program";
    }
  }
}

}  // namespace
}  // namespace tavro::app::core
