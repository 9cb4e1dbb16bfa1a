/*
 * Drives session_models_loader against a fake GPU, a scripted translation engine and fake
 * recognizers, and checks the load order, the announcements and what reaches the translation
 * worker. The fixture wires the loader to two unbounded channels and keeps their receiving ends,
 * so a test calls load() and afterwards drains what was sent. Both models record a step when they
 * start, which shows their order. Tests change services_, config_ or the engine before load(),
 * since the loader is built from them inside that call.
 */
#include "engine/models/models_in_order.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "base/stop_flag.h"
#include "base/thread.h"
#include "engine/models/live_warm_share.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/gate.h"
#include "engine/testing/sharing_models.h"
#include "platform/fake/fake_gpu.h"

namespace tavro::engine {
namespace {

using testing::HoldGate;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Starter: real threads, recording the names asked for; a refused name starts nothing.
class Starter final : public ThreadStarter {
 public:
  // Set before load(); a name equal to it is turned down, other names get a real thread.
  std::optional<std::string> refuse;
  std::expected<base::Thread, StartRefused> start(std::string_view name, ThreadBody body) override {
    {
      // The name is recorded before the refusal is decided, so started() tells that a thread was
      // asked for, not that it ran. The lock ends with this block and is not held while the thread
      // starts.
      std::lock_guard lock(mutex_);
      names_.emplace_back(name);
    }
    if (refuse && *refuse == name) {
      // The body travels back with the error, so the caller can still run it on its own thread.
      return std::unexpected(StartRefused{Error{ErrorKind::Unavailable, "refused"}, std::move(body)});
    }
    return system_thread_starter()->start(name, std::move(body));
  }
  bool started(std::string_view name) {
    std::lock_guard lock(mutex_);
    return std::find(names_.begin(), names_.end(), name) != names_.end();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> names_;
};

// By default recognition is configured for the CPU and each recognizer needs 100 MB, so the models
// load side by side; a test that wants another order changes the accelerator and the free memory.
class ModelsInOrderTest : public ::testing::Test {
 protected:
  ModelsInOrderTest() {
    auto [events_tx, events_rx] = base::unbounded_channel<Event>();
    events_ = std::move(events_rx);
    auto [commands_tx, commands_rx] = base::unbounded_channel<Command>();
    commands_ = std::move(commands_rx);
    links_ = RecognitionLinks{.events = std::move(events_tx),
                              .commands = std::move(commands_tx),
                              .stop = make_flag(false),
                              .model_hold = std::make_shared<TranslationModelHold>(),
                              .loading = std::make_shared<LoadingStatus>()};
    gpu_.set_adapters({{.index = 0, .name = "Test GPU", .dedicated_memory = 8000 * kMegabyte}});
    services_.plan.memory.gpu = &gpu_;
    // A fixed need keeps the arithmetic independent of model files on the disk.
    services_.plan.memory.need = [](asr::RecognizerKind, const std::filesystem::path&) { return 100 * kMegabyte; };
    services_.plan.load = [this](asr::RecognizerKind, const std::filesystem::path& folder, std::string_view,
                                 std::span<const runtime::Accelerator> order,
                                 const base::StopFlag*) -> asr::AsrResult<asr::LoadedRecognizer> {
      // Recorded before the gate, so a held load already shows as started.
      step("recognition");
      if (gate_) gate_->enter_and_wait();
      // The fake carries its folder as its name, which lets a test tell from describe() which
      // folder was loaded.
      return asr::LoadedRecognizer{.accelerator = order.front(),
                                   .recognizer = std::make_unique<testing::FakeRecognizer>(folder.string(), nullptr)};
    };
    engine_->on_start = [this] { step("translation"); };
    services_.translation.translation = engine_;
    services_.threads = starter_;
    config_.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet);
    config_.recognizer_folder.path = "/m/parakeet";
    config_.accelerator = runtime::Cpu{};
    config_.pack = LanguagePair{.source = "en", .target = "ko"};
    config_.translation.model_path = "/m/translate.gguf";
  }

  // The load hooks capture this fixture and may still run on another thread after load() has
  // returned. Waiting until both named threads are gone keeps them from touching destroyed
  // members.
  ~ModelsInOrderTest() override {
    if (links_.model_hold) model_hold_release(*links_.model_hold, *engine_);
    while (std::ranges::any_of(base::live_thread_names(), [](const std::string& name) {
      return name == "tavro-recognizers" || name == "tavro-warm";
    })) {
      std::this_thread::yield();
    }
  }

  Result<RecognizerSet> load() { return session_models_loader(services_)(config_, links_); }

  void step(std::string what) {
    std::lock_guard lock(steps_mutex_);
    steps_.push_back(std::move(what));
  }
  std::vector<std::string> steps() {
    std::lock_guard lock(steps_mutex_);
    return steps_;
  }

  // Empties the event channel, so a second call returns just what was sent since the first; events
  // other than Loading are dropped on the way.
  std::vector<std::string> announced() {
    std::vector<std::string> texts;
    while (auto event = events_.try_recv()) {
      if (auto* status = std::get_if<Event::Status>(&event->value)) {
        if (auto* loading = std::get_if<SessionStatus::Loading>(&status->status.value)) texts.push_back(loading->what);
      }
    }
    return texts;
  }

  // Drains the command channel in the same way and counts a TranslatorReady only when it really
  // carries a translator.
  int translators_handed() {
    int handed = 0;
    while (auto command = commands_.try_recv()) {
      if (auto* ready = std::get_if<Command::TranslatorReady>(&command->value); ready && ready->translator) ++handed;
    }
    return handed;
  }

  base::ManualClock clock_;  // outlives the keep timer's thread
  platform::FakeGpuFacts gpu_;
  std::shared_ptr<testing::SharingModels> engine_ = std::make_shared<testing::SharingModels>();
  std::shared_ptr<Starter> starter_ = std::make_shared<Starter>();
  ModelsLoadServices services_;
  SessionConfig config_;
  RecognitionLinks links_;
  base::Receiver<Event> events_;
  base::Receiver<Command> commands_;
  // Not owned: points at a gate local to the test, and must be set before load() for the
  // recognizer load to stop there.
  HoldGate* gate_ = nullptr;
  // Guards steps_, which the translation start and the recognizer load may write from different
  // threads.
  std::mutex steps_mutex_;
  std::vector<std::string> steps_;
};

// The order of the two steps is left unchecked because they run on separate threads; the order of
// the announcements is fixed.
TEST_F(ModelsInOrderTest, ModelsThatFitTogetherLoadSideBySideAndTheTranslatorReachesTheWorker) {
  auto set = load();
  ASSERT_TRUE(set) << set.error().message;
  ASSERT_NE(set->main, nullptr);
  EXPECT_EQ(set->main->describe(), "/m/parakeet");
  EXPECT_TRUE(starter_->started("tavro-recognizers"));
  EXPECT_EQ(translators_handed(), 1);
  EXPECT_THAT(announced(), ElementsAre("translation model", "speech recognition"));
}

TEST_F(ModelsInOrderTest, ShortDirectMlMemoryLoadsTranslationFirstAndSaysWhy) {
  config_.accelerator = runtime::DirectMl{};
  config_.translation.gpu_layers = 99;
  config_.translation.in_process_wanted = true;
  gpu_.set_free_memory(0, 650 * kMegabyte);  // recognition 100 kMegabyte and the headroom need 700 kMegabyte
  // Capturing has to begin before load(), which writes the line.
  base::LogCapture log;
  auto set = load();
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_THAT(steps(), ElementsAre("translation", "recognition"));
  EXPECT_FALSE(starter_->started("tavro-recognizers"));
  EXPECT_EQ(translators_handed(), 1);
  EXPECT_THAT(
      log.lines(),
      ::testing::Contains("tavro-engine: translation loads before recognition on DirectML: 650 MB free, 700 MB needed "
                          "for both"));
}

// The refused body comes back to the loader, so the recognizers still load and the translator is
// still handed over once.
TEST_F(ModelsInOrderTest, ARecognizersThreadThatCannotStartLoadsOnTheCallingThread) {
  starter_->refuse = "tavro-recognizers";
  auto set = load();
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_NE(set->main, nullptr);
  EXPECT_EQ(translators_handed(), 1);
}

TEST_F(ModelsInOrderTest, ARecognizersThreadThatEndsWithoutAResultIsReported) {
  services_.plan.load = [](asr::RecognizerKind, const std::filesystem::path&, std::string_view,
                           std::span<const runtime::Accelerator>,
                           const base::StopFlag*) -> asr::AsrResult<asr::LoadedRecognizer> {
    // The exception leaves the thread without a result; the session sees the fixed text of
    // kRecognitionPanicked, not this message.
    throw std::runtime_error("the model file is corrupt");
  };
  auto set = load();
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message, kRecognitionPanicked);
  // The translator was handed over although recognition failed: the two loads do not wait for each
  // other's success.
  EXPECT_EQ(translators_handed(), 1);
}

TEST_F(ModelsInOrderTest, ATranslationFailureEndsTheLoadWithItsText) {
  // The failure's own text reaches the caller behind the prefix "translation server: ", and no
  // translator is sent.
  engine_->failures = {translate::TranslationError::server("the model file is missing")};
  auto set = load();
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().message, "translation server: the model file is missing");
  EXPECT_EQ(translators_handed(), 0);
}

TEST_F(ModelsInOrderTest, WithTranslationOffOnlyTheRecognizersLoad) {
  config_.translation_off = true;
  auto set = load();
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_THAT(steps(), ElementsAre("recognition"));
  EXPECT_THAT(announced(), ElementsAre("speech recognition"));
  EXPECT_EQ(translators_handed(), 0);
}

TEST_F(ModelsInOrderTest, AStopDuringTheLoadEndsItAndTheLateSetGoesToTheWarmUpShare) {
  auto share = LiveWarmShare::warm_share_new({.clock = &clock_});
  config_.warm_share = share;
  HoldGate gate;
  gate_ = &gate;
  auto stopper = std::async(std::launch::async, [&] {
    // Waiting for the load to enter the gate makes the stop fall in the middle of the load, never
    // before it.
    gate.await_entered();
    raise_flag(links_.stop);
  });
  auto set = load();  // returns while the recognizer still loads
  stopper.get();
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), load_stopped());
  // The recognizer is still held at the gate, so the share cannot have its set yet.
  EXPECT_FALSE(share->warm_has_recognizers(warm_key_of(config_)));

  // Lets the abandoned load finish; the set then arrives from the other thread at an unknown
  // moment, hence the polling.
  gate.release();
  while (!share->warm_has_recognizers(warm_key_of(config_))) std::this_thread::yield();
  share->warm_discard();
}

}  // namespace
}  // namespace tavro::engine
