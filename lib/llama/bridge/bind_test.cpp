#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "llama/bridge/internal/api.h"
#include "llama/bridge/shim.h"
#include "test_paths.h"

namespace tavro::llama::bridge {
namespace {

const std::string kStubs = TAVRO_LLAMA_STUBS;
const std::string kBindLlamaDir = TAVRO_LLAMA_DIR;

TEST(ShimBind, NamesTheFirstMissingEntryPoint) {
  struct Case {
    const char* name;
    std::string folder;
    const char* missing;
  };
  const Case cases[] = {
      {"only the stream loader missing", kStubs + "/missing_ptr", "llama_model_load_from_file_ptr"},
      {"two missing: the first in table order", kStubs + "/missing_two", "llama_perf_context_reset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[128];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(shim_bind(c.folder.c_str(), buffer, sizeof buffer), -2);
    EXPECT_STREQ(buffer, c.missing);
  }
}

TEST(ShimBind, ErrorBufferIsFilledOnlyAsFarAsItGoes) {
  const std::string folder = kStubs + "/missing_ptr";
  struct Case {
    int length;
    const char* expected;  // nullptr: untouched
  };
  const Case cases[] = {{0, nullptr}, {1, ""}, {6, "llama"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(shim_bind(folder.c_str(), buffer, c.length), -2);
    if (c.expected == nullptr) {
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
    } else {
      EXPECT_STREQ(buffer, c.expected);
      EXPECT_EQ(buffer[std::strlen(c.expected) + 1], 'x');  // nothing written past the terminator
    }
  }
  EXPECT_EQ(shim_bind(folder.c_str(), nullptr, 0), -2);
}

TEST(ShimBind, RefusesFoldersItCannotLoadFrom) {
  const std::string cases[] = {
      kStubs + "/no_ggml",            // libllama.so does not bring in the folder's libggml.so
      kStubs + "/not-there",          // no libllama.so
      "lib/llama/stubs/missing_ptr",  // relative: would depend on the current folder
      "",
  };
  for (const std::string& folder : cases) {
    SCOPED_TRACE(folder);
    char buffer[16] = "untouched";
    EXPECT_EQ(shim_bind(folder.c_str(), buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "untouched");
  }
  EXPECT_EQ(shim_bind(nullptr, nullptr, 0), -1);
}

TEST(ShimBind, BindsTheRealBuildAndFailedBindsLeaveItInPlace) {
  ScopedApi restore;
  char buffer[128] = {};
  ASSERT_EQ(shim_bind((kBindLlamaDir + "/").c_str(), buffer, sizeof buffer), 0) << buffer;
  const Api bound = shim_api();
  EXPECT_NE(bound.llama_model_load_from_file_ptr, nullptr);
  EXPECT_NE(bound.ggml_backend_dev_memory, nullptr);

  EXPECT_EQ(shim_bind((kStubs + "/missing_two").c_str(), buffer, sizeof buffer), -2);
  EXPECT_EQ(shim_api().llama_decode, bound.llama_decode);
  EXPECT_EQ(shim_api().gguf_init_from_buffer, bound.gguf_init_from_buffer);
}

// A release archive unpacks its libraries as files, not links: libllama.so brings in the folder's copy named
// libggml.so.0, another file than libggml.so beside it, and that copy is the one bound. In a process of its own
// (the death tests' machinery, started afresh): here the real build's libraries of those names are loaded already.
TEST(ShimBindDeathTest, BindsAFolderWhoseLibrariesAreCopiesRatherThanLinks) {
  base::testing::TempFolder copies("tavro-llama-copies");
  for (const auto& entry : std::filesystem::directory_iterator(kBindLlamaDir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".so") == std::string::npos) continue;
    std::filesystem::copy_file(entry.path(), copies.path() / name);  // a link's target, copied whole
  }
  ASSERT_FALSE(std::filesystem::is_symlink(copies.path() / "libggml.so"));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        char buffer[128] = {};
        const int bound = shim_bind(copies.path().c_str(), buffer, sizeof buffer);
        const int code = bound == 0 && shim_api().llama_model_load_from_file_ptr != nullptr ? 0 : 10 - bound;
        // This process ran the test afresh and made copies of its own, which std::exit leaves behind.
        std::filesystem::remove_all(copies.path());
        std::exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavro::llama::bridge
