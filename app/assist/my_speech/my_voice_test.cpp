// The own-voice commands as the settings page and the speak window call them: the status object, the consent,
// deleting the voice, the install and recording checks, and Read aloud's switch with and without a run.
#include "assist/my_speech/my_voice.h"

#include <fstream>

#include <gtest/gtest.h>

#include "assist/my_speech/my_speech.h"
#include "core/commands/dispatch.h"
#include "core/program_settings/models_folder.h"
#include "core/testing/test_app.h"
#include "platform/fake/fake_audio.h"
#include "speech/own_voice.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono;

base::WallTime utc(int y, unsigned mo, unsigned d, int h, int mi, int s, milliseconds extra = {}) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + extra;
}

TEST(ConsentTime, IsUtcWithWholeSecondsAndAZ) {
  struct Case {
    base::WallTime at;
    std::string text;
  };
  const Case cases[] = {
      {utc(2027, 1, 5, 9, 3, 7), "2027-01-05T09:03:07Z"},
      {utc(2027, 1, 5, 9, 3, 7, 999ms), "2027-01-05T09:03:07Z"},
      {utc(2026, 12, 31, 23, 59, 59, 600ms), "2026-12-31T23:59:59Z"},
      {utc(2028, 2, 29, 0, 0, 0), "2028-02-29T00:00:00Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(consent_time(c.at), c.text);
}

class MyVoiceCommands : public ::testing::Test {
 protected:
  MyVoiceCommands() {
    models::Component voice;
    voice.id = "own-voice";
    voice.role = models::Role::OwnVoice;
    voice.dir = "own-voice";
    for (std::string_view name : speech::kOwnVoiceFiles) voice.files.push_back({.name = std::string(name), .size = 10});
    catalogue.components.push_back(voice);
    services.catalogue = &catalogue;
    runs.run_thread = [](core::App&, engine::SessionConfig, MySpeechRunContext context) { context.stop->wait(false); };
    runs.reader_start = [this](core::App&, const settings::Settings&,
                               VoiceReport) -> Result<std::shared_ptr<core::ReadAloudReader>> {
      ++readers;
      return std::make_shared<core::ReadAloudReader>();
    };
  }
  ~MyVoiceCommands() override {
    if (t.app) my_speech_halt(*t.app);
  }

  core::App& make(settings::Settings s = settings::settings_default()) {
    core::App& app = t.make_with(std::move(s));
    EXPECT_TRUE(my_voice_commands_add(handlers, runs, services, own));
    return app;
  }

  Result<json> command(std::string name, json args = json::object(), std::string window = "settings") {
    std::optional<Result<json>> got;
    (void)core::dispatch_command(
        *t.app,
        core::InvokeCall{std::move(name), core::CallArguments{std::move(args)}, std::move(window),
                         core::InvokeReply("test", [&](Result<json> reply) { got = std::move(reply); })},
        handlers);
    if (!got) return fail(ErrorKind::Internal, "no reply");
    return std::move(*got);
  }

  std::string error_of(std::string name) {
    auto reply = command(std::move(name));
    return reply ? "answered " + reply->dump() : reply.error().message;
  }

  void install_model() {
    const fs::path folder =
        core::models_dir_resolve(*t.app, t.app->state().settings_in_force(), std::nullopt) / "own-voice";
    fs::create_directories(folder);
    for (std::string_view name : speech::kOwnVoiceFiles) std::ofstream(folder / name) << "x";
  }

  fs::path voice_path() { return *my_voice_path(*t.app); }

  void write_voice() {
    fs::create_directories(voice_path().parent_path());
    std::ofstream(voice_path()) << "voice";
  }

  // A microphone that is never there: a recording started here fails at once and waits on the real clock.
  base::ManualClock silent_clock;
  platform::FakeAudioSystem no_microphones{silent_clock};
  core::testing::TestApp t;
  models::Manifest catalogue;
  setup::SetupServices services;
  OwnVoiceServices own{.microphones = [this] {
    return std::shared_ptr<platform::AudioSystem>(&no_microphones, [](platform::AudioSystem*) {});
  }};
  MySpeechRuns runs;
  core::CommandHandlers handlers;
  std::atomic<int> readers{0};
};

TEST_F(MyVoiceCommands, TheStatusHoldsItsKeysInOrderAndFollowsTheDisk) {
  make();
  EXPECT_EQ(my_voice_status(*t.app, services).dump(),
            R"({"supported":true,"consent":"none","voice":false,"model":false,"size":90,)"
            R"("recording":false,"expired":false,"version":1})");
  // The command's answer is a plain object (the page reads it by key).
  auto status = command("my_voice_status");
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(*status, json(my_voice_status(*t.app, services)));
  install_model();
  write_voice();
  t.app->state().assist.my_voice_recording.replace(std::make_shared<core::VoiceRecording>());
  status = command("my_voice_status");
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["voice"], true);
  EXPECT_EQ((*status)["model"], true);
  EXPECT_EQ((*status)["recording"], true);
}

TEST_F(MyVoiceCommands, WithoutTheComponentInTheCatalogueTheSizeIsNullAndTheInstallHasNoModel) {
  catalogue.components.clear();
  settings::Settings s = settings::settings_default();
  s.voice_consent = settings::VoiceConsent{.version = 1, .agreed_at = "2027-01-05T09:03:07Z"};
  make(s);
  auto status = command("my_voice_status");
  ASSERT_TRUE(status);
  EXPECT_TRUE((*status)["size"].is_null());
  EXPECT_EQ(error_of("my_voice_install"), "no model");
}

struct ConsentCase {
  std::optional<std::uint32_t> version;
  std::string word;
  std::string record_start;  // with the model installed and no recording
};

class MyVoiceConsent : public MyVoiceCommands, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(MyVoiceConsent, TheConsentVersionDecidesCurrentOrOutdatedAndTheChecksFollowIt) {
  const ConsentCase& c = GetParam();
  settings::Settings s = settings::settings_default();
  if (c.version) s.voice_consent = settings::VoiceConsent{.version = *c.version, .agreed_at = "x"};
  make(s);
  install_model();
  EXPECT_EQ((*command("my_voice_status"))["consent"], c.word);
  EXPECT_EQ(error_of("my_voice_record_start"), c.record_start);
  if (c.record_start == "consent") {
    EXPECT_EQ(error_of("my_voice_install"), "consent");
    EXPECT_TRUE(t.emitter.sent().empty());
  }
  EXPECT_EQ(error_of("my_voice_record_cancel"), "answered null");
  EXPECT_EQ(t.app->state().assist.my_voice_recording.copy(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Versions, MyVoiceConsent,
                         ::testing::Values(ConsentCase{std::nullopt, "none", "consent"},
                                           ConsentCase{0, "outdated", "consent"},
                                           ConsentCase{1, "current", "answered null"},
                                           ConsentCase{2, "current", "answered null"}),
                         [](const auto& info) { return info.param.word + std::to_string(info.index); });

TEST_F(MyVoiceCommands, RecordingNeedsAConsentThenTheModelThenNoRecordingInProgress) {
  settings::Settings s = settings::settings_default();
  s.voice_consent = settings::VoiceConsent{.version = 0, .agreed_at = "x"};
  make(s);
  EXPECT_EQ(error_of("my_voice_record_start"), "consent");
  EXPECT_EQ(error_of("my_voice_install"), "consent");
  ASSERT_TRUE(command("my_voice_agree"));
  EXPECT_EQ(error_of("my_voice_record_start"), "model");
  install_model();
  t.app->state().assist.my_voice_recording.replace(std::make_shared<core::VoiceRecording>());
  EXPECT_EQ(error_of("my_voice_record_start"), "recording");
  EXPECT_EQ(error_of("my_voice_record_cancel"), "answered null");
  EXPECT_EQ(t.app->state().assist.my_voice_recording.copy(), nullptr);
  EXPECT_EQ(error_of("my_voice_record_cancel"), "answered null");
  EXPECT_EQ(error_of("my_voice_record_stop"), "not recording");
}

TEST_F(MyVoiceCommands, AgreeingSavesVersionOneAndTheUtcSecondThenAnswersTheStatus) {
  make();
  t.clock.set_wall(utc(2027, 1, 5, 9, 3, 7, 450ms));
  auto status = command("my_voice_agree");
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ((*status)["consent"], "current");
  const settings::Settings now = t.app->state().settings_in_force();
  ASSERT_TRUE(now.voice_consent);
  EXPECT_EQ(now.voice_consent->version, 1u);
  EXPECT_EQ(now.voice_consent->agreed_at, "2027-01-05T09:03:07Z");
  EXPECT_EQ(readers.load(), 0);  // no run: no reader restarted
}

TEST_F(MyVoiceCommands, DeletingDropsTheRecordingRemovesBothFilesAndClearsTheConsentEvenWithoutAFile) {
  settings::Settings s = settings::settings_default();
  s.voice_consent = settings::VoiceConsent{.version = 1, .agreed_at = "2027-01-05T09:03:07Z"};
  make(s);
  auto status = command("my_voice_delete");
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ((*status)["voice"], false);
  EXPECT_EQ((*status)["consent"], "none");

  ASSERT_TRUE(command("my_voice_agree"));
  write_voice();
  fs::path left_over = voice_path();
  left_over += ".tmp";
  std::ofstream(left_over) << "half";
  t.app->state().assist.my_voice_recording.replace(std::make_shared<core::VoiceRecording>());
  status = command("my_voice_delete");
  ASSERT_TRUE(status);
  EXPECT_FALSE(fs::exists(voice_path()));
  EXPECT_FALSE(fs::exists(left_over));
  EXPECT_EQ((*status)["recording"], false);
  EXPECT_FALSE(t.app->state().settings_in_force().voice_consent);
}

TEST_F(MyVoiceCommands, AVoiceFileThatCannotBeDeletedKeepsTheConsent) {
  settings::Settings s = settings::settings_default();
  s.voice_consent = settings::VoiceConsent{.version = 1, .agreed_at = "2027-01-05T09:03:07Z"};
  make(s);
  fs::create_directories(voice_path() / "not-a-file");  // a folder with content is not removed
  EXPECT_NE(error_of("my_voice_delete").rfind("answered", 0), 0u);
  EXPECT_TRUE(t.app->state().settings_in_force().voice_consent);
}

TEST_F(MyVoiceCommands, ReadAloudIsSavedAndRestartsTheReaderOnlyWhileMySpeechRuns) {
  make();
  EXPECT_NE(error_of("my_speech_speak").rfind("answered", 0), 0u);  // no "on": the decoder refuses
  ASSERT_TRUE(command("my_speech_speak", {{"on", true}}));
  EXPECT_TRUE(t.app->state().settings_in_force().my_speech_speak);
  EXPECT_EQ(readers.load(), 0);

  ASSERT_TRUE(my_speech_take(*t.app, "speak"));
  my_speech_spawn(*t.app, runs, engine::SessionConfig{});
  ASSERT_TRUE(command("my_speech_speak", {{"on", true}}));
  EXPECT_EQ(readers.load(), 1);
  ASSERT_TRUE(command("my_voice_agree"));
  EXPECT_EQ(readers.load(), 2);
  ASSERT_TRUE(command("my_speech_speak", {{"on", false}}));
  EXPECT_EQ(readers.load(), 2);
  EXPECT_EQ(t.app->state().assist.my_speech.reader->copy(), nullptr);
  EXPECT_EQ(t.app->state().assist.my_speech.voice->copy(), (json{{"kind", "voice"}, {"state", "off"}}));
}

TEST_F(MyVoiceCommands, SeeingTheExpiryClearsIt) {
  settings::Settings s = settings::settings_default();
  s.my_voice_expired = true;
  make(s);
  EXPECT_EQ((*command("my_voice_status"))["expired"], true);
  EXPECT_EQ(error_of("my_voice_seen_expired"), "answered null");
  EXPECT_FALSE(t.app->state().settings_in_force().my_voice_expired);
}

}  // namespace
}  // namespace tavro::app::assist
