// The session loop's recognizer loading over the plan: the stop flag reaching the load, the check recognizer
// first in the set, a replaced configuration becoming the session's, and the Whisper fallback.
#include "engine/models/session_models.h"

#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/stop_flag.h"
#include "engine/listen/live_session_loop.h"
#include "engine/models/live_warm_share.h"
#include "engine/models/models_in_order.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;

// Runs the real loading path over a loader that only records folders and makes fake recognizers.
// The default is an English Parakeet session on the CPU with translation off, so the tests deal
// with recognizers alone.
class SessionModelsTest : public ::testing::Test {
 protected:
  SessionModelsTest() {
    auto [events_tx, events_rx] = base::unbounded_channel<Event>();
    events_ = std::move(events_rx);
    links_.events = std::move(events_tx);
    links_.stop = make_flag(false);
    // A fallback with no need counts as absent.
    services_.memory.need = [](asr::RecognizerKind, const std::filesystem::path&) { return 100 * kMegabyte; };
    services_.load = [this](asr::RecognizerKind kind, const std::filesystem::path& folder, std::string_view,
                            std::span<const runtime::Accelerator> order,
                            const base::StopFlag* stop) -> asr::AsrResult<asr::LoadedRecognizer> {
      loads_.push_back(folder.string());
      // Runs after the folder is recorded and before the result is chosen, so a test can block
      // here or raise the stop in the middle of a load.
      if (on_load) on_load(stop);
      if (failing_kind_ == kind) return std::unexpected(asr::AsrError::model("no such model"));
      // Reports the first accelerator of the requested order as the one used, as if the first
      // attempt had worked.
      return asr::LoadedRecognizer{.accelerator = order.front(),
                                   .recognizer = std::make_unique<testing::FakeRecognizer>(folder.string(), nullptr)};
    };
    config_.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet);
    config_.recognizer_folder.path = "/m/parakeet";
    config_.accelerator = runtime::Cpu{};
    config_.pack = LanguagePair{.source = "en", .target = "ko"};
    config_.translation_off = true;
  }

  // config_ goes in by reference and the load may rewrite it, which is how the Whisper test can
  // see the replacement afterwards.
  Result<LoadedModels> models_load() {
    SessionLoopOptions options;
    options.load_recognizers = session_models_loader({.plan = services_});
    LiveSessionLoop loop(std::move(options));
    std::optional<WarmLoan> loan;
    return loop.models_load(config_, links_, loan);
  }

  RecognitionLinks links_;
  base::Receiver<Event> events_;
  PlanServices services_;
  SessionConfig config_;
  std::vector<std::string> loads_;
  std::optional<asr::RecognizerKind> failing_kind_;
  std::function<void(const base::StopFlag*)> on_load;
};

// The load blocks on the session's flag, the test raises it, and the load then returns a good
// recognizer all the same. The result must still be load_stopped, and the check model must not be
// asked for.
TEST_F(SessionModelsTest, AStopDuringALoadReachesTheLoaderAndEndsTheLoadPromptly) {
  config_.english_fallback_folder = "/m/parakeet-en";
  std::promise<void> started;
  std::atomic<bool> saw_session_flag = false;
  on_load = [&](const base::StopFlag* stop) {
    // Compares addresses: the loader must get the session's own flag, since a copy would not see a
    // stop raised later.
    saw_session_flag = stop == links_.stop.get();
    // A promise can be set only once, so this hook suits a single load, which is all that the test
    // expects.
    started.set_value();
    if (stop) stop->wait(false);  // a load that only the stop ends; it then finishes as if it had loaded
  };
  Result<LoadedModels> loaded;
  std::thread listening([&] { loaded = models_load(); });
  // Waits until the load is under way, so that the stop falls in the middle of it and not before
  // it.
  started.get_future().wait();
  links_.stop->store(true);
  // Needed because the load sleeps in wait(false), which returns only after a notification that
  // finds the value changed.
  links_.stop->notify_all();
  listening.join();
  EXPECT_TRUE(saw_session_flag);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), load_stopped()) << "what loaded after the stop is dropped, not handed on";
  EXPECT_THAT(loads_, ElementsAre("/m/parakeet")) << "the fallback is not loaded after the stop";
}

// The test holds the lock until after the join, so the load can end only through the flag. It does
// not matter whether the flag rises before the thread starts waiting or during the wait.
TEST_F(SessionModelsTest, AStopWhileAPreparationHoldsTheLoadLockLoadsNothing) {
  std::unique_lock preparing(recognizer_load_lock());
  Result<LoadedModels> loaded;
  std::thread listening([&] { loaded = models_load(); });
  // No notification is needed here, as the wait for the lock polls the flag.
  links_.stop->store(true);
  listening.join();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), load_stopped());
  EXPECT_TRUE(loads_.empty());
}

TEST_F(SessionModelsTest, TheEnglishCheckRecognizerComesFirstAmongTheOthers) {
  config_.english_fallback_folder = "/m/parakeet-en";
  auto loaded = models_load();
  ASSERT_TRUE(loaded) << loaded.error().message;
  RecognizerSet& set = loaded->recognizers;
  ASSERT_EQ(set.others.size(), 1u);
  EXPECT_EQ(set.main->describe(), "/m/parakeet");
  // Compares pointers, so the check recognizer must be the very object at the front of the others.
  EXPECT_EQ(check_recognizer(set, config_), set.others.front().get());
  EXPECT_EQ(set.others.front()->describe(), "/m/parakeet-en");
}

// Nemotron is tried and fails, then the kept Whisper folder is loaded. The session's configuration
// must follow, so that later reloads start from Whisper, and its kept folder is cleared because it
// is now the one in use.
TEST_F(SessionModelsTest, AFailedNemotronRetriesWithItsWhisperAndTheSessionKeepsTheReplacement) {
  config_.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Nemotron);
  config_.recognizer_folder.path = "/m/nemotron";
  config_.kept_whisper_folder = ModelFolder{.path = "/m/whisper"};
  failing_kind_ = asr::RecognizerKind::Nemotron;
  auto loaded = models_load();
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_THAT(loads_, ElementsAre("/m/nemotron", "/m/whisper"));
  EXPECT_EQ(effective_recognizer_kind(config_), asr::RecognizerKind::Whisper);
  EXPECT_EQ(config_.recognizer_folder.path, "/m/whisper");
  EXPECT_FALSE(config_.kept_whisper_folder);
}

TEST_F(SessionModelsTest, AFailedLoadWithoutAFallbackFailsWithTheLoadersText) {
  failing_kind_ = asr::RecognizerKind::Parakeet;
  auto loaded = models_load();
  ASSERT_FALSE(loaded);
  // Searches for the text instead of comparing the whole message, which leaves room for words
  // around the loader's own.
  EXPECT_NE(loaded.error().message.find("no such model"), std::string::npos) << loaded.error().message;
}

// Calls replan twice on the same links: once to the end, to see its notice arrive, and once with
// the stop raised during the first load. The test must not hold the load lock itself, as replan
// takes it.
TEST_F(SessionModelsTest, TheReplanTellsTheSessionWhereRecognitionRunsAndEndsOnItsStop) {
  RecognizerReload reload = session_recognizer_reload(services_, links_);
  auto replanned = reload.replan(config_);
  ASSERT_TRUE(replanned) << replanned.error().message;
  EXPECT_EQ(replanned->main->describe(), "/m/parakeet");
  bool told = false;
  // Empties the queue and looks for the one notice among whatever else the plan sent, so the order
  // and number of the others do not matter.
  while (auto event = events_.try_recv()) {
    told =
        told || *event == notice_event(Notice::RecognitionOn{.accelerator = runtime::accelerator_fmt(runtime::Cpu{})});
  }
  EXPECT_TRUE(told) << "the replan's notices reach the session's events";

  // Adds a second model to load, so that its absence from loads_ shows that the plan ended after
  // the first.
  config_.english_fallback_folder = "/m/parakeet-en";
  on_load = [this](const base::StopFlag* stop) {
    EXPECT_EQ(stop, links_.stop.get());
    links_.stop->store(true);
  };
  // Forgets the folder recorded by the first replan, or the list below would hold it twice.
  loads_.clear();
  auto stopped = reload.replan(config_);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), load_stopped());
  EXPECT_THAT(loads_, ElementsAre("/m/parakeet"));
}

// Both conditions are needed: of the four cases only a Nemotron with a kept folder gives a
// fallback, while Whisper and Parakeet give none even with one.
TEST(WhisperFallbackConfig, OnlyANemotronSessionThatKeptItsWhisperHasOne) {
  struct Case {
    asr::RecognizerKind kind;
    bool kept;
    bool expected;
  };
  for (const Case& c :
       {Case{asr::RecognizerKind::Nemotron, true, true}, Case{asr::RecognizerKind::Nemotron, false, false},
        Case{asr::RecognizerKind::Whisper, true, false}, Case{asr::RecognizerKind::Parakeet, true, false}}) {
    SessionConfig config;
    config.recognizer_kind = static_cast<std::uint8_t>(c.kind);
    config.recognizer_folder.path = "/m/first";
    if (c.kept) config.kept_whisper_folder = ModelFolder{.path = "/m/whisper"};
    auto fallback = whisper_fallback_config(config);
    ASSERT_EQ(fallback.has_value(), c.expected) << static_cast<int>(c.kind);
    // The cases without a fallback end here, since the checks below read through the optional.
    if (!fallback) continue;
    EXPECT_EQ(effective_recognizer_kind(*fallback), asr::RecognizerKind::Whisper);
    EXPECT_EQ(fallback->recognizer_folder.path, "/m/whisper");
    EXPECT_EQ(config.recognizer_folder.path, "/m/first") << "the session's own configuration is left alone";
  }
}

}  // namespace
}  // namespace tavro::engine
