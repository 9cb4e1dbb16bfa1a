#include "setup/setup_commands.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/main_window.h"
#include "core/window_actions/window_open.h"
#include "models/catalogue_read.h"
#include "models/kept_record.h"
#include "models/testing/download_fixture.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_system_voices.h"
#include "settings/file.h"
#include "settings/session/session_builders.h"
#include "setup/earphone_voices.h"
#include "setup/models_report.h"
#include "setup/system_check.h"
#include "setup/testing/install_fixture.h"
#include "speech/korean/files.h"
#include "test_paths.h"

namespace tavro::app::setup {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Calls: the commands through the dispatcher with the set-up handlers over the test's services, each reply
// kept under the command's name.
struct Calls {
  core::CommandHandlers handlers;
  std::vector<std::pair<std::string, Result<json>>> got;

  explicit Calls(const SetupServices& services) {
    auto added = setup_commands_add(handlers, services);
    EXPECT_TRUE(added.has_value()) << added.error().message;
  }
  void call(core::App& app, const std::string& name, const json& args, std::string window = "setup") {
    core::InvokeReply reply(name, [this, name](Result<json> answer) { got.emplace_back(name, std::move(answer)); });
    EXPECT_TRUE(core::dispatch_command(app, core::InvokeCall{name, core::CallArguments{args}, std::move(window), reply},
                                       handlers));
  }
  // last: the newest reply; fails the test when there is none.
  const Result<json>& last() const {
    static const Result<json> none = fail(ErrorKind::Internal, "no reply");
    if (got.empty()) {
      ADD_FAILURE() << "no reply";
      return none;
    }
    return got.back().second;
  }
};

std::string error_of(const Result<json>& reply) {
  return reply ? "(no error: " + reply->dump() + ")" : reply.error().message;
}

TEST(SystemWarnings, ThresholdsRoundingAndOrder) {
  constexpr std::uint64_t kAll = kUnknownMemory;
  struct Case {
    const char* what;
    SystemFacts facts;
    json warnings;
  };
  const Case cases[] = {
      {"a roomy computer", {true, 500'000'000'000, 32'000'000'000, 20'000'000'000, true}, json::array()},
      {"8 GiB of memory, whatever is free",
       {true, 500'000'000'000, 8'589'934'592, 1'000, true},
       json::array({{{"kind", "low_ram"}, {"gb", 9}}})},
      {"half a GB rounds up", {false, 0, 14'500'000'000, 0, true}, json::array({{{"kind", "low_ram"}, {"gb", 15}}})},
      {"exactly 15 GB is enough", {false, 0, 15'000'000'000, 7'000'000'000, true}, json::array()},
      {"busy memory",
       {false, 0, 32'000'000'000, 6'999'999'999, true},
       json::array({{{"kind", "busy_ram"}, {"gb", 7}}})},
      {"7 GB available is enough", {false, 0, 32'000'000'000, 7'000'000'000, true}, json::array()},
      {"unreadable memory warns of nothing", {false, 0, kAll, kAll, true}, json::array()},
      {"the disk's fraction is dropped",
       {true, 11'999'999'999, 32'000'000'000, 20'000'000'000, true},
       json::array({{{"kind", "low_disk"}, {"gb", 11}}})},
      {"12 GB free is enough", {true, 12'000'000'000, 32'000'000'000, 20'000'000'000, true}, json::array()},
      {"an unknown drive warns of nothing", {false, 0, 32'000'000'000, 20'000'000'000, true}, json::array()},
      {"no AVX2 comes first",
       {true, 1'000, 32'000'000'000, 20'000'000'000, false},
       json::array({{{"kind", "no_avx2"}}, {{"kind", "low_disk"}, {"gb", 0}}})},
      {"every kind but busy memory, in order",
       {true, 5'000'000'000, 4'000'000'000, 1'000, false},
       json::array({{{"kind", "no_avx2"}}, {{"kind", "low_ram"}, {"gb", 4}}, {{"kind", "low_disk"}, {"gb", 5}}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(system_warnings_json(c.facts), (json{{"warnings", c.warnings}})) << c.what;
  }
}

TEST(SystemProblemJson, TheFourKindsWithTheirKeysInByteOrder) {
  EXPECT_EQ(system_problem_json({.kind = SystemProblemKind::NoAvx2, .gb = 9}).dump(), R"({"kind":"no_avx2"})");
  EXPECT_EQ(system_problem_json({.kind = SystemProblemKind::LowRam, .gb = 8}).dump(), R"({"gb":8,"kind":"low_ram"})");
  EXPECT_EQ(system_problem_json({.kind = SystemProblemKind::BusyRam, .gb = 3}).dump(), R"({"gb":3,"kind":"busy_ram"})");
  EXPECT_EQ(system_problem_json({.kind = SystemProblemKind::LowDisk, .gb = 18446744073709551615ull}).dump(),
            R"({"gb":18446744073709551615,"kind":"low_disk"})");
}

class SetupCommands : public testing::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    services_.system_voices = [voices = voices_] { return voices; };
  }

  // Starts with `settings_` in force and the commands over the test's services.
  core::App& start() {
    core::App& made = app();
    calls_ = std::make_unique<Calls>(services_);
    return made;
  }
  Calls& calls() { return *calls_; }

  // expect_session_models: the settings in force now name the models a session loads, found in `catalogue`.
  static void expect_session_models(core::App& app, const models::Manifest& catalogue) {
    settings::SettingsServices session_services;
    session_services.catalogue = &catalogue;
    auto session = settings::session_models(app.state().settings_in_force(), session_services);
    EXPECT_TRUE(session.has_value()) << session.error().message;
  }

  std::shared_ptr<platform::FakeSystemVoices> voices_ = std::make_shared<platform::FakeSystemVoices>();
  std::unique_ptr<Calls> calls_;
};

TEST_F(SetupCommands, TheMemoryComesFromMeminfoAndUnreadableMemoryWarnsOfNothing) {
  t_.meminfo = "MemTotal:        8388608 kB\nMemFree:  100 kB\nMemAvailable:    1048576 kB\n";
  core::App& app = start();
  const SystemFacts facts = system_facts(app, models_);
  EXPECT_EQ(facts.total_memory, 8'589'934'592u);
  EXPECT_EQ(facts.available_memory, 1'073'741'824u);
  EXPECT_TRUE(facts.disk_known);
  EXPECT_EQ(facts.avx2, processor_has_avx2());

  core::testing::TestApp other;
  other.meminfo = std::nullopt;
  core::App& unreadable = other.make_with(settings::settings_default());
  const SystemFacts none = system_facts(unreadable, "no-such-folder-96/models");
  EXPECT_EQ(none.total_memory, kUnknownMemory);
  EXPECT_EQ(none.available_memory, kUnknownMemory);
  EXPECT_FALSE(none.disk_known);
}

TEST_F(SetupCommands, TheSystemCheckAsksTheDriveOfTheFolderTheModelsReportAsksWith) {
  // The settings name a folder on no drive: absent and null `dir` fall back to it, a given folder is used.
  settings_.models_dir = "no-such-folder-96/models";
  made_ = &t_.make_with(settings_);
  core::App& app = start();
  for (const json& args : {json::object(), json{{"dir", nullptr}}}) {
    calls().call(app, "system_check", args);
    ASSERT_TRUE(calls().last()) << args.dump() << " " << error_of(calls().last());
    for (const json& warning : (*calls().last())["warnings"]) EXPECT_NE(warning["kind"], "low_disk") << args.dump();
    EXPECT_EQ(models_json(app, services_, std::nullopt)["free"], nullptr);
  }
  calls().call(app, "system_check", {{"dir", models_.string()}});
  ASSERT_TRUE(calls().last()) << error_of(calls().last());
  const json report = models_json(app, services_, models_.string());
  ASSERT_TRUE(report["free"].is_number_unsigned());
  bool low_disk = false;
  for (const json& warning : (*calls().last())["warnings"]) low_disk = low_disk || warning["kind"] == "low_disk";
  EXPECT_EQ(low_disk, report["free"].get<std::uint64_t>() < 12'000'000'000u);

  calls().call(app, "system_check", {{"dir", 5}});
  EXPECT_FALSE(calls().last());
}

TEST_F(SetupCommands, EachOneShotFlagIsTrueOnce) {
  core::App& app = start();
  app.state().first_language = true;
  app.state().setup_models_asked = true;
  for (const char* name : {"setup_first_language", "setup_wants_models"}) {
    calls().call(app, name, json::object());
    EXPECT_EQ(calls().last().value_or(nullptr), true) << name;
    calls().call(app, name, json::object());
    EXPECT_EQ(calls().last().value_or(nullptr), false) << name;
  }
  // Of two callers at once only one takes it.
  app.state().first_language = true;
  std::atomic<int> trues{0};
  std::vector<std::thread> takers;
  for (int i = 0; i < 2; ++i) takers.emplace_back([&] { trues += app.state().first_language.exchange(false); });
  for (auto& taker : takers) taker.join();
  EXPECT_EQ(trues.load(), 1);
}

TEST_F(SetupCommands, TheFixedAnswers) {
  core::App& app = start();
  calls().call(app, "microphone_allowed", json::object());
  EXPECT_EQ(calls().last().value_or(1), nullptr);
  calls().call(app, "install_cancel", json::object());
  EXPECT_EQ(calls().last().value_or(1), nullptr);
  calls().call(app, "scan_computer", json::object());
  t_.tasks.run_all();
  EXPECT_EQ(error_of(calls().last()), kNoCodeScanner);
}

TEST_F(SetupCommands, TheTestMeterStartsWithNeitherSourceNorDevice) {
  // A sound server the meter cannot reach, not the user's: the meter's capture only retries, and each start
  // stops the meter before it.
  auto audio = std::make_shared<platform::FakeAudioSystem>(t_.clock);
  audio->fail_all(Error{ErrorKind::Unavailable, "Connection refused"});
  services_.level_audio = [audio] { return std::shared_ptr<platform::AudioSystem>(audio); };
  core::App& app = start();
  calls().call(app, "level_start", json::object());
  EXPECT_EQ(calls().last().value_or(1), nullptr) << error_of(calls().last());
  calls().call(app, "level_start", {{"source", "mic"}});
  EXPECT_EQ(calls().last().value_or(1), nullptr) << error_of(calls().last());
  calls().call(app, "level_stop", json::object());
  EXPECT_EQ(calls().last().value_or(1), nullptr);
}

TEST_F(SetupCommands, TheEarphoneVoicesFollowTheCaptionsLanguage) {
  voices_->set_voices({{"Heami", {"ko-KR"}, platform::SystemVoiceGender::Female},
                       {"Anna", {"en-US"}, platform::SystemVoiceGender::Female}});
  settings_.caption_language = "same";
  settings_.meeting_language = "ko";
  settings_.talk_language = "ko";
  settings_.whisper_voices = {{"en", "system:Anna"}};
  struct Case {
    std::string profile;
    json language;
    json chosen;
    json first_voice;
  };
  const Case cases[] = {
      {"meeting", "ko", nullptr, "system:Heami"},    // as heard: the source language
      {"talk", "en", "system:Anna", "system:Anna"},  // a talk is read in the target language
  };
  for (const Case& c : cases) {
    settings_.profile = c.profile;
    core::testing::TestApp fresh;
    core::App& app = fresh.make_with(settings_);
    const json answer = whisper_voices_json(app, services_);
    EXPECT_EQ(answer["language"], c.language) << c.profile;
    EXPECT_EQ(answer["chosen"], c.chosen) << c.profile;
    ASSERT_EQ(answer["voices"].size(), 1u) << answer.dump();
    EXPECT_EQ(answer["voices"][0]["id"], c.first_voice);
    EXPECT_EQ(answer["voices"][0]["system"], true);
  }
}

TEST_F(SetupCommands, AKoreanOnlyInstallListsTheKoreanVoice) {
  // The Korean voice needs no voice model, and lives in the voice model's folder.
  models::Manifest catalogue;
  models::Component model = models::testing::component("kokoro-82m", "kokoro-82m-v1.0",
                                                       {models::testing::component_file("model.onnx", "m", "")});
  model.role = models::Role::VoiceModel;
  catalogue.components.push_back(model);
  std::vector<models::ComponentFile> files;
  const fs::path folder = models_ / "kokoro-82m-v1.0";
  fs::create_directories(folder);
  std::vector<std::string_view> names(std::begin(speech::kKoreanVoiceFiles), std::end(speech::kKoreanVoiceFiles));
  names.push_back(speech::kCachedCodePredictorFile);
  for (std::string_view name : names) {
    std::ofstream(folder / name) << "x";
    files.push_back(models::testing::component_file(std::string(name), "x", ""));
  }
  models::Component korean = models::testing::component("voice-ko", "kokoro-82m-v1.0", files);
  korean.role = models::Role::Voice;
  korean.language = "ko";
  catalogue.components.push_back(korean);

  EXPECT_EQ(settings::voice_model_folder(catalogue, models_), folder);
  settings_.caption_language = "same";
  settings_.meeting_language = "ko";
  core::App& app = start();
  services_.catalogue = &catalogue;
  const json answer = whisper_voices_json(app, services_);
  EXPECT_EQ(answer["language"], "ko");
  ASSERT_FALSE(answer["voices"].empty()) << answer.dump();
  EXPECT_EQ(answer["voices"][0]["id"], "kf_sohee");

  fs::remove(folder / speech::kKoreanVoiceFiles[0]);
  EXPECT_EQ(settings::voice_model_folder(catalogue, models_), std::nullopt);
}

// The set-up ends on the start window, whatever the mode chosen: its Start begins the meeting.
class SetupFinish : public SetupCommands, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(SetupFinish, OpensTheStartWindowWhenNoLiveWindowIsOpen) {
  settings_.profile = "meeting";
  settings_.mode = GetParam().first;
  settings_.room_view = GetParam().second;
  core::App& app = start();
  ASSERT_TRUE(core::open(app, "setup"));
  calls().call(app, "finish_setup", json::object());
  t_.tasks.run_all();
  EXPECT_EQ(calls().last().value_or(1), nullptr);
  EXPECT_TRUE(t_.windows.exists("start"));
  EXPECT_FALSE(t_.windows.exists("captions"));
  EXPECT_FALSE(t_.windows.exists("room"));
  EXPECT_FALSE(t_.windows.exists("setup"));
  for (const auto& sent : t_.emitter.sent()) EXPECT_NE(sent.event, "resume");
}

INSTANTIATE_TEST_SUITE_P(OnlineAndInPerson, SetupFinish,
                         ::testing::Values(std::pair{"online", false}, std::pair{"room", true}));

TEST_F(SetupCommands, FinishingWithACaptionWindowResumesTheLiveWindowAndLeavesTheStartWindowAlone) {
  core::App& app = start();
  ASSERT_TRUE(core::open(app, "setup"));
  ASSERT_TRUE(core::open(app, "captions"));
  calls().call(app, "finish_setup", json::object());
  t_.tasks.run_all();
  EXPECT_EQ(calls().last().value_or(1), nullptr);
  EXPECT_TRUE(t_.windows.exists(core::main_window(app)));
  EXPECT_FALSE(t_.windows.exists("start"));
  EXPECT_FALSE(t_.windows.exists("setup"));
  bool resumed = false;
  for (const auto& sent : t_.emitter.sent()) resumed = resumed || sent.event == "resume";
  // A live window that was there already is told to resume; a new one starts on loading.
  EXPECT_EQ(resumed, core::main_window(app) == "captions");
}

TEST_F(SetupCommands, AStartWindowThatCannotOpenIsTheAnswerAndTheSetUpWindowStays) {
  core::App& app = start();
  ASSERT_TRUE(core::open(app, "setup"));
  t_.windows.refuse_create("no windows today");
  calls().call(app, "finish_setup", json::object());
  t_.tasks.run_all();
  EXPECT_EQ(error_of(calls().last()), "no windows today");
  EXPECT_TRUE(t_.windows.exists("setup"));
}

TEST_F(SetupCommands, InstallArgumentsOfTheWrongTypeAreRefusedBeforeAnyJob) {
  core::App& app = start();
  const json wrong[] = {
      {{"dir", models_.string()},
       {"server", "cpu"},
       {"fallback", false},
       {"korean", false},
       {"voices", "en"},
       {"reuse", json::array()}},
      {{"dir", models_.string()},
       {"server", "cpu"},
       {"fallback", false},
       {"korean", false},
       {"voices", {"en", 1}},
       {"reuse", json::array()}},
      {{"server", "cpu"}, {"fallback", false}, {"korean", false}, {"voices", {"en"}}, {"reuse", json::array()}},
  };
  for (const json& args : wrong) {
    calls().call(app, "install", args);
    t_.tasks.run_all();
    EXPECT_FALSE(calls().last()) << args.dump();
  }
  EXPECT_TRUE(sent_on("install").empty());
  EXPECT_FALSE(app.state().install_job.held().value_or(true));
}

TEST_F(SetupCommands, TheFirstRunInstallThroughTheCommandsConfiguresASession) {
  core::App& app = start();
  const json args = {{"dir", models_.string()}, {"server", "cpu"},  {"fallback", false},
                     {"korean", false},         {"voices", {"en"}}, {"reuse", json::array()}};
  calls().call(app, "install", args);
  // The flow walks folders and measures space: it waits on the blocking pool, not on the caller.
  EXPECT_TRUE(calls().got.empty());
  t_.tasks.run_all();
  EXPECT_EQ(calls().last().value_or(1), nullptr) << error_of(calls().last());
  EXPECT_EQ(final_on("install")["state"], "done");
  ASSERT_GE(sent_on("install").size(), 2u);
  EXPECT_EQ(sent_on("install").front()["state"], "progress");

  calls().call(app, "install_discard", {{"dir", models_.string()}});
  EXPECT_EQ(calls().last().value_or(nullptr), 0);

  calls().call(app, "models", {{"dir", nullptr}});
  t_.tasks.run_all();
  ASSERT_TRUE(calls().last()) << error_of(calls().last());
  EXPECT_EQ((*calls().last())["configured"], true);

  calls().call(app, "whisper_voices", json::object());
  ASSERT_TRUE(calls().last()) << error_of(calls().last());
  EXPECT_TRUE((*calls().last())["voices"].is_array());

  expect_session_models(app, catalogue_);
}

TEST_F(SetupCommands, TheSpeakerModelAndVoiceQualityInstallsRunAsTasks) {
  core::App& app = start();
  calls().call(app, "install_speaker_model", json::object());
  EXPECT_TRUE(calls().got.empty());
  t_.tasks.run_all();
  EXPECT_EQ(calls().last().value_or(1), nullptr) << error_of(calls().last());
  EXPECT_EQ(final_on("speaker-model")["state"], "done");

  calls().call(app, "voice_quality", {{"quality", "loud"}});
  t_.tasks.run_all();
  EXPECT_EQ(error_of(calls().last()), "unknown voice quality loud");
}

#ifdef TAVRO_TINY_STORE
// TinyStore: the tiny store's files served by the fake model store as TAVRO_MODEL_STORE, and its catalogue.
// As a real store, the fake one answers for the publishers of the files it holds: their records
// (records.json) at the publishers' API paths.
class TinyStore : public SetupCommands {
 protected:
  void SetUp() override {
    SetupCommands::SetUp();
    const fs::path root(TAVRO_TINY_STORE);
    auto read = models::read_manifest(file_text(root / "catalogue.json"));
    ASSERT_TRUE(read.has_value()) << read.error().message;
    tiny_ = std::move(*read);
    store_folder_ = root / "store";
    for (const auto& entry : fs::recursive_directory_iterator(store_folder_)) {
      if (!entry.is_regular_file()) continue;
      store_->put("/" + fs::relative(entry.path(), store_folder_).generic_string(), file_text(entry.path()));
    }
    records_ = json::parse(file_text(root / "records.json"))["files"];
    ASSERT_FALSE(records_.empty());
    for (const json& record : records_) {
      const std::string bytes = file_text(store_folder_ / record["store"].get<std::string>());
      const std::string publisher = record["publisher"], repo = record["repo"], revision = record["revision"],
                        path = record["path"];
      if (publisher == "hub") {
        store_->publish_hub(repo, revision, path, bytes, record["lfs"].get<bool>());
      } else if (publisher == "release") {
        store_->publish_release(repo, revision, path, bytes);
      } else {
        store_->publish_raw(repo, revision, path, bytes);
      }
    }
    services_.catalogue = &tiny_;
    store_in_force();
    // The captions are shown as heard in English: the earphone voices are the tiny English ones.
    settings_.caption_language = "same";
    settings_.meeting_language = "en";
  }

  static std::string file_text(const fs::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
  }

  // expect_records_asked: the store was asked records only at records.json's questions (those are all
  // tools/run-tiny's server answers), some of them, and each component of `ids` keeps its files' records.
  void expect_records_asked(const std::vector<std::string>& ids) const {
    std::set<std::string> questions;
    for (const json& record : records_) questions.insert(record["question"].get<std::string>());
    std::size_t asked = 0;
    for (const fakes::StoreRequest& request : store_->requests()) {
      if (!request.path.starts_with("/api/") && !request.path.starts_with("/repos/")) continue;
      EXPECT_TRUE(questions.contains(request.path)) << request.path;
      ++asked;
    }
    EXPECT_GT(asked, 0u);
    for (const std::string& id : ids) {
      const auto component = std::ranges::find(tiny_.components, id, &models::Component::id);
      ASSERT_NE(component, tiny_.components.end()) << id;
      const auto kept = models::read_kept_record(*component, models_);
      ASSERT_TRUE(kept.has_value()) << id;
      EXPECT_EQ(kept->files.size(), component->files.size()) << id;
      for (const models::ComponentFile& file : component->files) {
        const json* record = nullptr;
        for (const json& r : records_) {
          if (file.store && r["store"] == *file.store) record = &r;
        }
        ASSERT_NE(record, nullptr) << file.name;
        const models::KeptFile* entry = kept->find(file);
        ASSERT_NE(entry, nullptr) << file.name;
        EXPECT_EQ(entry->record.size, (*record)["size"].get<std::uint64_t>()) << file.name;
        // An LFS object's or a release asset's record has the SHA-256, a file kept in git its blob id.
        const bool sha256 = (*record)["lfs"] == true || (*record)["publisher"] == "release";
        EXPECT_EQ(entry->record.digest, (*record)[sha256 ? "sha256" : "git_blob"].get<std::string>()) << file.name;
      }
    }
  }

  json install_args(json reuse) const {
    return {{"dir", models_.string()}, {"server", "cpu"},        {"fallback", false},
            {"korean", false},         {"voices", {"en", "es"}}, {"reuse", std::move(reuse)}};
  }

  models::Manifest tiny_;
  fs::path store_folder_;
  json records_;  // records.json's "files"
};

TEST_F(TinyStore, TheFirstRunInstallFromTheStoreGivesASessionAndTheTinyVoices) {
  core::App& app = start();
  calls().call(app, "install", install_args(json::array()));
  t_.tasks.run_all();
  EXPECT_EQ(calls().last().value_or(1), nullptr) << error_of(calls().last());
  const json done = final_on("install");
  ASSERT_TRUE(done.is_object());
  EXPECT_EQ(done["state"], "done") << done.dump();
  EXPECT_GT(done.value("downloaded", 0), 0) << done.dump();
  EXPECT_EQ(done.value("reused", -1), 0) << done.dump();
  ASSERT_FALSE(sent_on("install").empty());
  EXPECT_EQ(sent_on("install").front()["state"], "progress");

  calls().call(app, "models", json::object());
  t_.tasks.run_all();
  ASSERT_TRUE(calls().last()) << error_of(calls().last());
  EXPECT_EQ((*calls().last())["configured"], true) << calls().last()->dump();

  calls().call(app, "whisper_voices", json::object());
  ASSERT_TRUE(calls().last()) << error_of(calls().last());
  std::vector<std::string> ids;
  for (const json& voice : (*calls().last())["voices"]) ids.push_back(voice["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"af_heart", "af_bella", "af_nicole", "am_michael", "am_fenrir"}));

  expect_session_models(app, tiny_);
  // The road of a real install: the publishers' records asked (of the store), kept, the files checked.
  expect_records_asked({"parakeet-v3", "voice-en", "llama-linux-cpu"});
}

TEST_F(TinyStore, TheStoreFolderServesAsAFolderOfEarlierDownloads) {
  core::App& app = start();
  app.picked_paths().remember("setup", store_folder_);  // the user chose it in the set-up window's dialog
  calls().call(app, "install", install_args(json::array({store_folder_.string()})));
  t_.tasks.run_all();
  EXPECT_EQ(calls().last().value_or(1), nullptr) << error_of(calls().last());
  const json done = final_on("install");
  ASSERT_TRUE(done.is_object());
  EXPECT_EQ(done["state"], "done") << done.dump();
  EXPECT_EQ(done.value("downloaded", -1), 0) << done.dump();
  EXPECT_GT(done.value("reused", 0), 0) << done.dump();
  expect_records_asked({"parakeet-v3", "voice-en"});
}
#endif

}  // namespace
}  // namespace tavro::app::setup
