// The other side's check as model loading starts it: its placement follows the session's configuration (the
// warm-up share lets a GPU model outlive the session, the MicShare's Whisper slot is shared, the turns of a
// session by turns replace the model, and a face-to-face session announces its Whisper while it loads).
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "asr/whisper/files.h"
#include "base/testing/eventually.h"
#include "base/testing/temp_folder.h"
#include "base/thread.h"
#include "engine/face_to_face/turns.h"
#include "engine/listen/live_session_loop.h"
#include "engine/models/placement.h"
#include "engine/other_side/reverse_hold.h"
#include "engine/testing/check_arrival.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/loop_links.h"
#include "engine/testing/speed_recognizer.h"
#include "engine/threads/thread_names.h"

namespace tavro::engine {
namespace {

constexpr runtime::Accelerator kGpu = runtime::Cuda{.device = 0};

bool reverse_thread_live() {
  const auto names = base::live_thread_names();
  return std::find(names.begin(), names.end(), std::string(kReverseThread)) != names.end();
}

bool slot_claimed(WhisperSlot& slot) {
  std::lock_guard lock(slot.mutex);
  return slot.claim.has_value();
}

class ModelsLoadCheckTest : public ::testing::Test {
 protected:
  ModelsLoadCheckTest() {
    base::testing::write_text(temp_ / asr::kWhisperEncoderFile, "encoder");
    auto ends = testing::loop_links();
    links_ = std::move(ends.links);
    events_ = std::move(ends.events);
    commands_ = std::move(ends.commands);
    config_.pack = {.source = "en", .target = "ko"};  // the other side speaks Korean, the session's own pair
    config_.other_side = true;
    config_.check_model_folder = temp_.path();
    config_.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet);
    config_.accelerator = kGpu;
    options_.load_recognizers = [this](SessionConfig& config, RecognitionLinks&) -> Result<RecognizerSet> {
      if (config.mic_share) claimed_while_recognition_loads_ = slot_claimed(config.mic_share->whisper);
      if (recognition_fails_) return fail(ErrorKind::Unavailable, "no recognizer");
      return RecognizerSet{.main = std::make_unique<testing::FakeRecognizer>("main", nullptr), .accelerator = kGpu};
    };
    options_.reverse.place.store = &store_;
    options_.reverse.place.clock = &clock_;
    options_.reverse.place.free_memory = [](const runtime::Accelerator&) -> std::optional<std::uint64_t> {
      return std::nullopt;  // unknown: the whole model on the GPU asked for
    };
    options_.reverse.place.load = [this](const CheckModelLoad&) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
      ++loads_;
      return std::make_unique<testing::SpeedRecognizer>(asr::DeviceSpeed::RealTime);
    };
    options_.reverse.place.system_load = [this](std::string_view) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
      ++system_loads_;
      return std::make_unique<testing::SpeedRecognizer>(asr::DeviceSpeed::Limited);
    };
  }
  ~ModelsLoadCheckTest() override {
    EXPECT_TRUE(base::testing::eventually([] { return !reverse_thread_live(); }));
  }

  Result<LoadedModels> load() {
    LiveSessionLoop loop(options_);
    std::optional<WarmLoan> loan;
    return loop.models_load(config_, links_, loan);
  }

  bool kept() const {
    return store_.kept_has_matching(
        placement_key({.folder = temp_.path().string(), .language = "ko", .accelerator = kGpu}));
  }

  base::testing::TempFolder temp_;
  base::ManualClock clock_;
  KeptSlot store_{clock_};
  std::atomic<int> loads_ = 0;
  std::atomic<int> system_loads_ = 0;
  bool recognition_fails_ = false;
  bool claimed_while_recognition_loads_ = false;
  SessionLoopOptions options_;
  SessionConfig config_;
  RecognitionLinks links_;
  base::Receiver<Event> events_;
  base::Receiver<Command> commands_;
};

TEST_F(ModelsLoadCheckTest, AModelOnTheGpuOutlivesTheSessionOnlyWithAWarmUpShare) {
  struct Case {
    bool warm;
    bool kept;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.warm ? "warm" : "not warm");
    config_.warm_share = c.warm ? std::make_shared<testing::FakeWarmShare>(nullptr) : nullptr;
    auto models = load();
    ASSERT_TRUE(models) << models.error().message;
    ASSERT_TRUE(models->reverse);
    ASSERT_TRUE(testing::check_arrived(*models->reverse));
    models->reverse->hand_over();
    ASSERT_TRUE(base::testing::eventually([&] { return !store_.claim().held; }));
    EXPECT_EQ(kept(), c.kept);
  }
  EXPECT_EQ(loads_.load(), 2) << "the session without the share kept nothing for the next";
}

TEST_F(ModelsLoadCheckTest, TheCheckSharesTheMicShareWhisperSlot) {
  config_.mic_share = new_mic_share(clock_);
  auto models = load();
  ASSERT_TRUE(models) << models.error().message;
  ASSERT_TRUE(models->reverse);
  ASSERT_TRUE(testing::check_arrived(*models->reverse));
  const WhisperSettings check{.model_path = temp_.path().string(), .language = "ko", .accelerator = kGpu};
  EXPECT_TRUE(shared_whisper_ready(config_.mic_share->whisper, check)) << "the loaded model is published";

  // A second check while the first holds its model takes a handle on it instead of loading its own.
  auto second = load();
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->reverse);
  ASSERT_TRUE(testing::check_arrived(*second->reverse));
  EXPECT_EQ(loads_.load(), 1);
  second->reverse->hand_over();
  models->reverse->hand_over();
}

TEST_F(ModelsLoadCheckTest, ASessionByTurnsIsToldTheOtherSideByItsTurns) {
  auto turns = std::make_shared<Turns>();
  config_.turns = turns;
  auto models = load();
  ASSERT_TRUE(models) << models.error().message;
  ASSERT_TRUE(models->reverse);
  ReverseCheck* state = testing::check_arrived(*models->reverse);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->turns, turns);
  EXPECT_EQ(system_loads_.load(), 1);
  EXPECT_EQ(loads_.load(), 0) << "no check model";
  models->reverse->hand_over();
}

TEST_F(ModelsLoadCheckTest, AFaceToFaceSessionAnnouncesItsCheckWhisperUntilTheCheckIsPlaced) {
  config_.mic_share = new_mic_share(clock_);
  config_.mic_share_mode = MicShareMode::FaceToFace;
  std::atomic<bool> claimed_while_check_loads = false;
  options_.reverse.place.load = [&](const CheckModelLoad&) -> asr::AsrResult<std::unique_ptr<asr::Recognizer>> {
    claimed_while_check_loads = slot_claimed(config_.mic_share->whisper);
    return std::make_unique<testing::SpeedRecognizer>(asr::DeviceSpeed::RealTime);
  };
  auto models = load();
  ASSERT_TRUE(models) << models.error().message;
  EXPECT_TRUE(claimed_while_recognition_loads_);
  ASSERT_TRUE(models->reverse);
  ASSERT_TRUE(testing::check_arrived(*models->reverse));
  EXPECT_TRUE(claimed_while_check_loads.load());
  EXPECT_TRUE(base::testing::eventually([&] { return !slot_claimed(config_.mic_share->whisper); }));
  models->reverse->hand_over();

  // No announcement where it would not hold: the share on, the models on the CPU, or a Spanish other side.
  const auto unclaimed = [](SessionConfig config) { return whisper_claim_for_check(config).id() == 0; };
  SessionConfig shared_on = config_;
  set_mic_share(*config_.mic_share, true);
  EXPECT_TRUE(unclaimed(shared_on));
  set_mic_share(*config_.mic_share, false);
  SessionConfig on_cpu = config_;
  on_cpu.accelerator = runtime::Cpu{};
  EXPECT_TRUE(unclaimed(on_cpu));
  SessionConfig spanish = config_;
  spanish.pack = {.source = "en", .target = "es"};
  EXPECT_TRUE(unclaimed(spanish));
  EXPECT_FALSE(unclaimed(config_));
  EXPECT_FALSE(slot_claimed(config_.mic_share->whisper)) << "each claim above cleared itself";

  // A load that fails gives the announcement up with it.
  recognition_fails_ = true;
  EXPECT_FALSE(load());
  EXPECT_TRUE(claimed_while_recognition_loads_);
  EXPECT_FALSE(slot_claimed(config_.mic_share->whisper));
}

// Only a session whose own recognizer leaves the other language to the check starts one: Parakeet and the
// system's do, a Whisper recognizer hears both languages itself.
TEST_F(ModelsLoadCheckTest, TheCheckRunsBesideAParakeetOrSystemRecognizerOnly) {
  struct Case {
    std::uint8_t kind;
    bool checks;
  };
  const Case cases[] = {{static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet), true},
                        {static_cast<std::uint8_t>(asr::RecognizerKind::Whisper), false},
                        {kRecognizerByLanguage, true}};  // English: Parakeet
  for (const Case c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    config_.recognizer_kind = c.kind;
    auto models = load();
    ASSERT_TRUE(models) << models.error().message;
    EXPECT_EQ(models->reverse != nullptr, c.checks);
    if (models->reverse) {
      ASSERT_TRUE(testing::check_arrived(*models->reverse));
      models->reverse->hand_over();
    }
  }
  config_.pack = {.source = "ko", .target = "en"};  // by language: Whisper for Korean
  config_.recognizer_kind = kRecognizerByLanguage;
  auto korean = load();
  ASSERT_TRUE(korean);
  EXPECT_FALSE(korean->reverse);
}

// While the one microphone is shared with the user's own speech, the check waits: it starts once the share
// has been without a lent recognizer for 30 seconds, the count beginning again whenever one is lent, and at
// once when the share goes off.
TEST_F(ModelsLoadCheckTest, ASharedMicrophoneDefersTheCheckUntilTheShareHasNoLentRecognizer) {
  config_.mic_share = new_mic_share(clock_);
  config_.mic_share_mode = MicShareMode::FaceToFace;
  set_mic_share(*config_.mic_share, true);
  auto models = load();
  ASSERT_TRUE(models) << models.error().message;
  ASSERT_TRUE(models->reverse);
  ReverseHold& hold = *models->reverse;
  EXPECT_TRUE(hold.waiting());
  EXPECT_FALSE(slot_claimed(config_.mic_share->whisper)) << "nothing announced for a check that waits";

  EXPECT_FALSE(hold.poll());  // the count begins
  clock_.advance(std::chrono::seconds(20));
  auto lent = std::make_shared<LentCell>();
  {
    std::lock_guard lock(config_.mic_share->lent_mutex);
    config_.mic_share->lent = lent;
  }
  EXPECT_FALSE(hold.poll());  // lent again: the count stops
  lent.reset();
  EXPECT_FALSE(hold.poll());  // and begins again
  clock_.advance(std::chrono::seconds(29));
  EXPECT_FALSE(hold.poll());
  EXPECT_FALSE(reverse_thread_live());
  EXPECT_EQ(loads_.load(), 0);
  clock_.advance(std::chrono::seconds(1));
  ASSERT_TRUE(testing::check_arrived(hold));
  EXPECT_EQ(loads_.load(), 1);
  hold.hand_over();

  auto again = load();
  ASSERT_TRUE(again && again->reverse);
  set_mic_share(*config_.mic_share, false);
  ASSERT_TRUE(testing::check_arrived(*again->reverse)) << "the share off: at the first turn";
  again->reverse->hand_over();

  // A session that does not share its microphone starts at once, share on or not.
  set_mic_share(*config_.mic_share, true);
  config_.mic_share_mode = MicShareMode::None;
  auto alone = load();
  ASSERT_TRUE(alone && alone->reverse);
  ASSERT_TRUE(testing::check_arrived(*alone->reverse));
  alone->reverse->hand_over();
}

}  // namespace
}  // namespace tavro::engine
