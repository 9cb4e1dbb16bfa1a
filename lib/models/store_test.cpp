/*
 * Checks the choice between the variable, the built-in store and a file's own address, first for
 * the base alone and then for whole file addresses. The tests up to the catalogue one pass a
 * made-up environment through source, so their results do not depend on the machine they run on.
 * The last test uses the default source instead and changes the real process environment.
 */
#include "models/store.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "models/manifest.h"

namespace tavro::models {
namespace {

constexpr std::string_view kBuiltIn = "https://updates.example/models";

// The lambda holds its own copy of `value`, but `built_in` is only a view, so its text must
// outlive the returned source. String literals and kBuiltIn do.
StoreSource source(std::optional<std::string> value, std::optional<std::string_view> built_in) {
  return StoreSource{
      .env = [value](std::string_view name) -> std::optional<std::string> {
        // Any other name reads as unset, so a lookup under a wrong name would make the rows with a
        // usable address fail.
        return name == "TAVRO_MODEL_STORE" ? value : std::nullopt;
      },
      .built_in = built_in,
  };
}

ComponentFile stored_file(std::string store) {
  return ComponentFile{
      "code_predictor_cache.onnx", 1, std::string(64, 'a'), "https://release.example/cache.onnx", std::move(store), {}};
}

TEST(ModelStore, BaseFromTheEnvironment) {
  struct Case {
    const char* what;
    std::optional<std::string> value;
    std::optional<std::string> with_built_in;  // a build with a store host of its own
    std::optional<std::string> this_build;     // this build: no store host
  };
  const std::string built_in(kBuiltIn);
  // Only the first two rows reach the built-in store. An empty or blank value still counts as set,
  // so it ends with no store even where a built-in one exists. In "blanks and slashes" the white
  // space has to go first: "m///" followed by U+3000 and a line break shows its slashes at the end
  // only after that.
  const Case cases[] = {
      {"unset", std::nullopt, built_in, std::nullopt},
      {"not UTF-8", std::string("https://mirror.example/\xff"), built_in, std::nullopt},
      {"plain", "https://mirror.example/models", "https://mirror.example/models", "https://mirror.example/models"},
      {"blanks and slashes", " \t\u00A0https://mirror.example/m///\u3000\n", "https://mirror.example/m",
       "https://mirror.example/m"},
      {"empty", "", std::nullopt, std::nullopt},
      {"blanks only", " \t ", std::nullopt, std::nullopt},
      {"unencrypted", "http://mirror.example", std::nullopt, std::nullopt},
      {"scheme in capitals", "HTTPS://mirror.example", std::nullopt, std::nullopt},
      {"scheme alone", "https://", std::nullopt, std::nullopt},
      {"slashes alone", "https:////", std::nullopt, std::nullopt},
      {"a line break inside", "https://mirror.example\r\nHost: elsewhere", std::nullopt, std::nullopt},
      {"a blank inside", "https://mirror.example/a b", std::nullopt, std::nullopt},
  };
  // Each row runs twice with the same value, with and without a built-in store, and `what` names
  // the row that failed.
  for (const auto& [what, value, with_built_in, this_build] : cases) {
    EXPECT_EQ(model_store_base(source(value, kBuiltIn)), with_built_in) << what;
    EXPECT_EQ(model_store_base(source(value, std::nullopt)), this_build) << what;
  }
}

TEST(ModelStore, BuiltInStoreIsTrimmedToo) {
  EXPECT_EQ(model_store_base(source(std::nullopt, " https://updates.example/models// ")),
            "https://updates.example/models");
  EXPECT_EQ(kBuiltInModelStore, std::nullopt) << "this build has no store host";
}

TEST(ModelStore, FileAddresses) {
  const ComponentFile file = stored_file("qwen3-tts-12hz-0.6b-base/code_predictor_cache.onnx");
  EXPECT_EQ(file_url(file, source(std::nullopt, kBuiltIn)),
            "https://updates.example/models/qwen3-tts-12hz-0.6b-base/code_predictor_cache.onnx");
  EXPECT_EQ(file_url(file, source(" https://mirror.example/m// ", kBuiltIn)),
            "https://mirror.example/m/qwen3-tts-12hz-0.6b-base/code_predictor_cache.onnx");
  // A value that fails leaves no store: the file comes from its own address, not from the built-in store.
  EXPECT_EQ(file_url(file, source("http://mirror.example", kBuiltIn)), file.url);
  // This build without the variable: the file's own address.
  EXPECT_EQ(file_url(file, source(std::nullopt, std::nullopt)), file.url);
  // One "/" between base and path, however many the path begins with.
  EXPECT_EQ(file_url(stored_file("//a/b.onnx"), source("https://mirror.example", std::nullopt)),
            "https://mirror.example/a/b.onnx");
  // A file without a store path never moves.
  ComponentFile plain = file;
  // Both the variable and the built-in store are usable in the next check, so the missing store
  // path alone keeps the address unchanged.
  plain.store.reset();
  EXPECT_EQ(file_url(plain, source("https://mirror.example", kBuiltIn)), plain.url);
}

TEST(ModelStore, OnlyTheTwoExportedFilesMoveToTheStore) {
  const StoreSource mirror = source("https://mirror.example", std::nullopt);
  std::vector<std::string> moved;
  for (const Component& component : manifest().components) {
    for (const ComponentFile& file : component.files) {
      // A file counts as moved when its address differs from its own url, so the test needs no
      // knowledge of which records carry a store path.
      if (file_url(file, mirror) != file.url) moved.push_back(file_url(file, mirror));
    }
  }
  // The vectors are compared in order, so swapping the two components in the manifest fails this
  // test as well as adding a third stored file.
  EXPECT_EQ(moved, (std::vector<std::string>{
                       "https://mirror.example/qwen3-tts-12hz-0.6b-customvoice/code_predictor_cache.onnx",
                       "https://mirror.example/qwen3-tts-12hz-0.6b-base/code_predictor_cache.onnx"}));
}

TEST(ModelStore, ReadsTheProcessEnvironmentOnEveryCall) {
  const ComponentFile file = stored_file("a/b.onnx");
  ::setenv("TAVRO_MODEL_STORE", "https://first.example", 1);
  EXPECT_EQ(file_url(file), "https://first.example/a/b.onnx");
  ::setenv("TAVRO_MODEL_STORE", "https://second.example/", 1);
  // The run has not restarted between the two values, so a base remembered from the first call
  // would show up here as "first.example".
  EXPECT_EQ(file_url(file), "https://second.example/a/b.onnx");
  ::unsetenv("TAVRO_MODEL_STORE");
  // With the variable removed, this holds only while kBuiltInModelStore is empty. The removal also
  // leaves the process without the variable for tests that run later.
  EXPECT_EQ(file_url(file), file.url);
  EXPECT_EQ(model_store_base(), std::nullopt);
}

}  // namespace
}  // namespace tavro::models
