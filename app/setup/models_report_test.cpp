#include "setup/models_report.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "models/lookups.h"
#include "models/manifest.h"

namespace tavro::app::setup {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

std::set<std::string> ids_of(const json& entries) {
  std::set<std::string> ids;
  for (const auto& entry : entries) ids.insert(entry["id"].get<std::string>());
  return ids;
}

TEST(ModelsReport, ListsWhatThisComputerCanInstall) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::Settings{});
  const SetupServices program;
  const json report = models_json(app, program, (t.home / "models").string());
  EXPECT_TRUE(report["system"].is_null());
  EXPECT_EQ(report["dir"], (t.home / "models").string());
  EXPECT_TRUE(report["free"].is_number_unsigned());  // the nearest existing folder's drive
  EXPECT_EQ(report["cuda"], false);
  const std::set<std::string> components = ids_of(report["components"]);
  for (const char* left_out : {"llama-linux-cpu", "llama-cuda13", "parakeet-v3-phone", "gemma-4-e2b-phone",
                               "nemotron-runtime-cpu", "nemotron-korean", "own-voice"}) {
    EXPECT_EQ(components.count(left_out), 0u) << left_out;
  }
  for (const char* listed : {"parakeet-v3", "whisper-large-v3-turbo", "voice-ko", "endpoint-v3.1"}) {
    EXPECT_EQ(components.count(listed), 1u) << listed;
  }
  EXPECT_EQ(ids_of(report["servers"]), (std::set<std::string>{"llama-linux-cpu", "llama-linux-vulkan"}));
  EXPECT_EQ(report["voice_model"], "kokoro-82m-int8");
}

models::Component part(std::string id, models::Role role, std::optional<std::string> platform = std::nullopt,
                       bool phone = false, std::optional<std::string> build = std::nullopt) {
  return {.id = std::move(id),
          .role = role,
          .phone = phone,
          .build = std::move(build),
          .platform = std::move(platform),
          .files = {{.name = "f.bin"}}};
}

std::vector<std::string> id_list(const json& entries) {
  std::vector<std::string> ids;
  for (const auto& entry : entries) ids.push_back(entry["id"].get<std::string>());
  return ids;
}

TEST(ModelsReport, TheEntriesOfferedAndTheServersOfThePlatform) {
  using models::Role;
  const std::string here = "linux-x86_64";
  models::Manifest catalogue{{
      part("asr", Role::Recognizer),
      part("server-any", Role::Server),
      part("server-here", Role::Server, here),
      part("server-there", Role::Server, std::string("windows-x86_64")),
      part("asr-phone", Role::Recognizer, std::nullopt, true),
      part("voice-there", Role::Voice, std::string("windows-x86_64")),
      part("voice-here", Role::Voice, here),
      part("own-voice", Role::OwnVoice),
      part(std::string(models::kNemotronKoreanId), Role::RecognizerNemotron),
      part("runtime-gpu-here", Role::RecognizerRuntime, here, false, std::string("cuda12")),
  }};
  base::testing::TempFolder folder;
  EXPECT_EQ(id_list(setup_component_entries(catalogue, folder.path(), here)),
            (std::vector<std::string>{"asr", "voice-here", "runtime-gpu-here"}));
  EXPECT_EQ(id_list(setup_server_entries(catalogue, folder.path(), here)), (std::vector<std::string>{"server-here"}));

  // The Korean streaming model only once the speech server's cpu build of the platform is there.
  catalogue.components.push_back(part("runtime-cpu-here", Role::RecognizerRuntime, here, false, std::string("cpu")));
  EXPECT_EQ(id_list(setup_component_entries(catalogue, folder.path(), here)),
            (std::vector<std::string>{"asr", "voice-here", std::string(models::kNemotronKoreanId), "runtime-gpu-here",
                                      "runtime-cpu-here"}));
}

TEST(ModelsReport, AComponentEntryTellsWhetherItIsInPlace) {
  base::testing::TempFolder folder;
  const models::Component* voice = models::find_component(models::manifest(), "voice-ko");
  ASSERT_NE(voice, nullptr);
  json entry = component_json(folder.path(), *voice);
  EXPECT_EQ(entry["role"], "voice");
  EXPECT_EQ(entry["standalone"], true);
  EXPECT_EQ(entry["language"], "ko");
  EXPECT_TRUE(entry["build"].is_null());
  EXPECT_EQ(entry["ready"], false);
  EXPECT_TRUE(entry["path"].is_null());
  EXPECT_EQ(entry["files"].size(), voice->files.size());
  EXPECT_EQ(entry["files"][0], voice->files[0].name);

  // The translator is the one component whose size this build knows: a sparse file of that size is in place.
  const models::Component* translator = models::find_component(models::manifest(), "gemma-4-e4b");
  ASSERT_NE(translator, nullptr);
  fs::resize_file(folder.write(translator->files[0].name, ""), translator->files[0].size);
  entry = component_json(folder.path(), *translator);
  EXPECT_EQ(entry["ready"], true);
  EXPECT_EQ(entry["path"], (folder / translator->files[0].name).string());
  EXPECT_EQ(entry["standalone"], false);
  EXPECT_EQ(entry["role"], "translator");
  EXPECT_EQ(entry["size"], translator->files[0].size);
}

TEST(ModelsReport, TheServerBuildIsOneThisPlatformHas) {
  const models::Manifest& catalogue = models::manifest();
  EXPECT_EQ(report_server_build(catalogue, {.build = "cuda13"}, "linux-x86_64"), "cpu");
  EXPECT_EQ(report_server_build(catalogue, {.build = "cuda13"}, "windows-x86_64"), "cuda13");
  EXPECT_EQ(report_server_build(catalogue, {.build = "cpu"}, "linux-x86_64"), "cpu");
}

TEST(ModelsReport, TheProbedGpuIsReportedWithTheBuildOfThisPlatform) {
  // A fake nvidia-smi first on the search path: a 8 GB GPU whose build, cuda13, has no server here.
  base::testing::TempFolder tools;
  const fs::path smi = tools.write("nvidia-smi", "#!/bin/sh\necho 'NVIDIA GeForce RTX 3070, 8.6, 8192'\n");
  fs::permissions(smi, fs::perms::owner_all);
  const char* old_path = getenv("PATH");
  const std::string saved = old_path != nullptr ? old_path : "";
  setenv("PATH", (tools.path().string() + ":" + saved).c_str(), 1);
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::Settings{});
  const json report = models_json(app, SetupServices{}, std::nullopt);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(report["server"], (json{{"build", "cpu"}, {"gpu", "NVIDIA GeForce RTX 3070"}, {"small_gpu", true}}));
  EXPECT_EQ(report["dir"], (t.home / "data" / "tavro" / "models").string());
}

TEST(ModelsReport, ConfiguredWhenTheModelsASessionNeedsExist) {
  base::testing::TempFolder folder;
  const std::string model = folder.write("model.onnx", "x").string();
  struct Case {
    std::string asr, server, translation, caption_language, profile;
    bool configured;
  };
  const Case cases[] = {
      {model, model, model, "en", "meeting", true},
      {"", model, model, "en", "meeting", false},
      {"   ", model, model, "en", "meeting", false},
      {(folder / "missing").string(), model, model, "en", "meeting", false},
      {model, "", model, "en", "meeting", false},
      {model, "", "", "same", "meeting", true},  // captions as heard need no translation
      {model, "", "", "same", "talk", false},
  };
  for (const Case& c : cases) {
    settings::Settings settings;
    settings.asr_model = c.asr;
    settings.llama_server = c.server;
    settings.translation_model = c.translation;
    settings.caption_language = c.caption_language;
    settings.profile = c.profile;
    EXPECT_EQ(models_configured(settings), c.configured) << c.asr << " " << c.caption_language << " " << c.profile;
  }
}

}  // namespace
}  // namespace tavro::app::setup
