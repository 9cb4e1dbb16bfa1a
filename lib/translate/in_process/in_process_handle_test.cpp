/*
 * Starts models with in_process_start through a scripted opener, checks what comes back, and then
 * how a started handle lets its model go. The opener notes each load and whether the marker file
 * existed at that moment, so one table can compare the tries, the fallback reason and the error.
 * The runtime's count of live models ties the tests together: 1 while a started handle holds its
 * model, 0 after a failed start, a stop or the handle's release. The fake models share the
 * fixture's one script, so its abort count adds up over a test.
 */
#include "translate/in_process/in_process_handle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/stop_flag.h"
#include "base/testing/temp_folder.h"
#include "translate/testing/fake_model.h"

namespace tavro::translate {
namespace {

using ::testing::ElementsAreArray;
using testing::FakeModel;
using testing::FakeScript;

// What the opener does for a load from memory and for one from the file.
struct OpenerScript {
  // Unset means that the load succeeds. The two are independent, so a case can fail the load from
  // memory and let the file load work, or fail both.
  std::optional<TranslationError> memory_fails;
  std::optional<TranslationError> file_fails;
};

class InProcessStartTest : public ::testing::Test {
 protected:
  // The parameter hides the fixture's member of the same name: the lambda copies the plan and
  // reaches the fake model's script through this->script. It also writes to the fixture, so it
  // must not outlive it.
  InProcessOpener opener(OpenerScript script) {
    return [this, script](const EngineConfig&, std::optional<std::span<const std::uint8_t>> memory,
                          const base::StopFlag&) -> Opened {
      loads.push_back(memory ? "memory " + std::to_string(memory->size()) : "file");
      // Noted before the outcome is chosen, so a load that fails is checked for the marker too.
      marked.push_back(std::filesystem::exists(marker));
      const auto& fails = memory ? script.memory_fails : script.file_fails;
      if (fails) return std::unexpected(*fails);
      return std::make_unique<FakeModel>(this->script);
    };
  }

  base::testing::TempFolder folder;
  // Built from `folder`, so it must stay declared after it.
  std::filesystem::path marker = folder / "in-app-translation.running";
  InProcessRuntime runtime;
  std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>();
  std::vector<std::string> loads;
  std::vector<bool> marked;
  base::StopFlag stop{false};

  // A runtime without a path writes no marker, and `marked` would then hold false.
  void SetUp() override { runtime.marker_path_set(marker); }
};

TEST_F(InProcessStartTest, OpensTheModelInMemoryAndFallsBackToTheFile) {
  const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  struct Case {
    const char* what;
    std::optional<MemoryModel> memory;
    OpenerScript opens;
    std::vector<std::string> loads;
    // Set only when the model from memory is the one that runs. It is empty both after a fallback
    // and when no memory model was given; `fallback` tells these two apart.
    std::optional<std::string> model_name;
    std::optional<InProcessReason> fallback;
    std::optional<TranslationError> error;
  };
  // In "memory fails" the opener is called twice, giving "memory 3" and then "file", and the first
  // error's display text becomes the fallback reason. With null bytes the opener is not called for
  // memory at all, so "file" is the only load.
  const Case cases[] = {
      {"from memory", MemoryModel{"tavro", bytes}, {}, {"memory 3"}, "tavro", std::nullopt, std::nullopt},
      {"the file, no model in memory", std::nullopt, {}, {"file"}, std::nullopt, std::nullopt, std::nullopt},
      {"memory fails",
       MemoryModel{"tavro", bytes},
       {.memory_fails = TranslationError::server("the model in memory is not a GGUF")},
       {"memory 3", "file"},
       std::nullopt,
       InProcessReason{"translation server: the model in memory is not a GGUF", true, EngineStatus::TavroModel},
       std::nullopt},
      {"no bytes",
       MemoryModel{"tavro", nullptr},
       {},
       {"file"},
       std::nullopt,
       InProcessReason{"translation server: the model in memory has no bytes", true, EngineStatus::TavroModel},
       std::nullopt},
      {"stopped in memory: no second try",
       MemoryModel{"tavro", bytes},
       {.memory_fails = TranslationError::stopped()},
       {"memory 3"},
       std::nullopt,
       std::nullopt,
       TranslationError::stopped()},
      {"both fail: the file's error",
       MemoryModel{"tavro", bytes},
       {.memory_fails = TranslationError::server("bad"), .file_fails = TranslationError::server("cannot load x")},
       {"memory 3", "file"},
       std::nullopt,
       std::nullopt,
       TranslationError::server("cannot load x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture lives through the whole table, so the notes of the case before must go.
    loads.clear();
    marked.clear();
    EngineConfig config;
    config.memory_model = c.memory;
    auto started = in_process_start(config, opener(c.opens), stop, runtime);
    EXPECT_THAT(loads, ElementsAreArray(c.loads));
    // Each also accepts an empty list; the comparison of `loads` above is what shows that a load
    // took place.
    EXPECT_THAT(marked, ::testing::Each(true));  // the process is inside the model while it loads
    EXPECT_FALSE(std::filesystem::exists(marker));
    if (c.error) {
      ASSERT_FALSE(started.has_value());
      EXPECT_EQ(started.error(), *c.error);
      EXPECT_EQ(runtime.live_models(), 0);
      continue;
    }
    ASSERT_TRUE(started.has_value()) << started.error().display();
    EXPECT_EQ(started->model_name, c.model_name);
    EXPECT_EQ(started->fallback, c.fallback);
    EXPECT_EQ(runtime.live_models(), 1);
    // Released inside the loop, because the next case expects a count of exactly 1 or 0 on the
    // same runtime.
    started->handle.reset();
    EXPECT_EQ(runtime.live_models(), 0);
  }
}

TEST_F(InProcessStartTest, StoppingAbortsTheModelAndRefusesLaterRequests) {
  auto started = in_process_start(EngineConfig{}, opener({}), stop, runtime);
  ASSERT_TRUE(started.has_value());
  InProcessHandle& handle = *started->handle;
  // Borrowed before the stop, since a stopped handle gives only an error.
  auto borrowed = in_process_model_get(handle);
  ASSERT_TRUE(borrowed.has_value());

  in_process_stop(handle);
  in_process_stop(handle);  // once stopped, nothing more happens
  EXPECT_EQ(script->aborts, 1);
  // The count follows the handle, not the model's lifetime: it is 0 although `borrowed` still
  // keeps the model alive.
  EXPECT_EQ(runtime.live_models(), 0);
  EXPECT_FALSE(handle.has_model());
  EXPECT_EQ(in_process_model_get(handle).error(), TranslationError::server("translation in this process was stopped"));
  // Changes the error that an already stopped handle gives.
  handle.mark_stopped_answering();
  EXPECT_EQ(in_process_model_get(handle).error(),
            TranslationError::server("translation in this process stopped answering"));
  // A request that borrowed the model keeps it until it is done.
  auto answer = (*borrowed)->generate(std::vector<ChatMessage>{{"Hi", ChatRole::User}}, 8, {}, {});
  EXPECT_EQ(answer, Generated(std::optional<std::string>("fake answer")));

  // Letting the handle go takes the model out without aborting it.
  auto other = in_process_start(EngineConfig{}, opener({}), stop, runtime);
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(runtime.live_models(), 1);
  other->handle.reset();
  EXPECT_EQ(runtime.live_models(), 0);
  // Still the one abort from the stop above; an abort on release would make it 2.
  EXPECT_EQ(script->aborts, 1);
}

}  // namespace
}  // namespace tavro::translate
