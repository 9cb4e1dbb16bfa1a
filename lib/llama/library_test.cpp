/*
 * Checks the load-once rules of LlamaLibrary without loading a real library. FakeBridge stands in
 * for the bridge: it returns a chosen outcome and lists the folders it was given, so a test can
 * tell a remembered answer from a second bind. The cases cover repeated loads, the program's own
 * folder and failures that stay.
 */
#include "llama/library.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::llama {
namespace {

using translate::TranslationError;

// A bridge that answers with a fixed outcome and records what it was asked.
struct FakeBridge {
  BindOutcome outcome{0, ""};
  std::vector<std::string> bound;
  std::vector<std::string> initialised;

  // The callbacks keep a pointer to this bridge, so it must outlive the library. The library holds
  // a mutex and cannot be moved; returned directly, it is built in the caller's variable.
  LlamaLibrary library(std::optional<std::filesystem::path> own_folder = std::nullopt) {
    return LlamaLibrary(
        [this](const std::string& folder) {
          bound.push_back(folder);
          return outcome;
        },
        [this](bool, const std::string& folder) { initialised.push_back(folder); }, std::move(own_folder));
  }
};

TEST(LlamaLibrary, LoadsOnceAndAcceptsTheSameFolderAgain) {
  FakeBridge bridge;
  LlamaLibrary library = bridge.library();
  EXPECT_TRUE(library.load(true, "/opt/llama").has_value());
  EXPECT_TRUE(library.load(true, "/opt//llama/").has_value());  // the same path, component by component
  EXPECT_TRUE(library.load(true, std::nullopt).has_value());
  // Three successful loads, but one bind: the later two were answered from the state.
  EXPECT_EQ(bridge.bound, std::vector<std::string>{"/opt/llama"});
  EXPECT_EQ(bridge.initialised, std::vector<std::string>{"/opt/llama"});

  auto other = library.load(true, "/opt/other");
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error(), TranslationError::server("llama.cpp is already loaded from /opt/llama"));
  EXPECT_TRUE(library.load(true, "/opt/llama").has_value());  // still loaded
}

TEST(LlamaLibrary, WithoutAFolderUsesTheProgramsOwn) {
  FakeBridge bridge;
  LlamaLibrary library = bridge.library(std::filesystem::path("/usr/lib/tavro"));
  EXPECT_TRUE(library.load(true, std::nullopt).has_value());
  EXPECT_EQ(bridge.bound, std::vector<std::string>{"/usr/lib/tavro"});
  // Asking by name for the folder that was chosen by default counts as the same folder.
  EXPECT_TRUE(library.load(true, "/usr/lib/tavro").has_value());
}

TEST(LlamaLibrary, FirstFailureIsKeptForEveryLaterCall) {
  struct Case {
    const char* name;
    BindOutcome outcome;
    std::optional<std::filesystem::path> folder;
    std::optional<std::filesystem::path> own_folder;
    std::string message;
  };
  // The first two cases fail in the bind itself. The last two have an outcome of 0 and fail before
  // the bind; the byte 0xFF cannot occur in UTF-8.
  const Case cases[] = {
      {"another build",
       {-2, "llama_model_load_from_file_ptr"},
       "/opt/llama",
       std::nullopt,
       "the llama.cpp in /opt/llama is another build: it has no llama_model_load_from_file_ptr"},
      {"not loadable", {-1, ""}, "/opt/llama", std::nullopt, "cannot load libllama.so from /opt/llama"},
      {"no folder at all", {0, ""}, std::nullopt, std::nullopt, "no folder to load llama.cpp from"},
      {"not UTF-8", {0, ""}, std::filesystem::path("/opt/\xff"), std::nullopt, "the llama.cpp folder is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBridge bridge;
    bridge.outcome = c.outcome;
    LlamaLibrary library = bridge.library(c.own_folder);
    auto first = library.load(true, c.folder);
    ASSERT_FALSE(first.has_value());
    EXPECT_EQ(first.error(), TranslationError::server(c.message));
    bridge.outcome = {0, ""};  // a later call would succeed: it is not tried again
    // Another folder does not help either: the failed state is looked at before the folder, so the
    // message still names the first one.
    auto again = library.load(true, "/somewhere/else");
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), TranslationError::server(c.message));
    EXPECT_TRUE(bridge.initialised.empty());
    // One bind for the two bridge failures, none for the two refused paths.
    EXPECT_LE(bridge.bound.size(), 1u);
  }
}

}  // namespace
}  // namespace tavro::llama
