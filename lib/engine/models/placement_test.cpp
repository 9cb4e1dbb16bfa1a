#include "engine/models/placement.h"

#include <map>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "engine/models/kept_slot.h"
#include "engine/session_config.h"
#include "engine/shared_whisper/whisper_slot.h"
#include "engine/testing/fake_services.h"
#include "platform/fake/fake_gpu.h"

namespace tavro::engine {
namespace {

const runtime::Accelerator kGpu = runtime::DirectMl{.device = 0};

struct TableCase {
  const char* name;
  runtime::Accelerator configured;
  std::optional<std::uint64_t> free;
  PlacementNeeds needs;
  bool recognition_on_gpu;
  FallbackPlan fallback;
  bool notice;
};

TEST(PlaceRecognition, FollowsThePlacementTable) {
  const PlacementNeeds with_fallback{.recognition = 1000 * kMegabyte, .fallback = 500 * kMegabyte};
  const PlacementNeeds squeezed{
      .recognition = 1000 * kMegabyte, .fallback = 500 * kMegabyte, .other_side = 300 * kMegabyte};
  const TableCase cases[] = {
      {"cpu keeps both on the cpu", runtime::Cpu{}, 100 * kMegabyte, with_fallback, false, FallbackPlan::Loads, false},
      {"unknown memory leaves the fallback out", kGpu, std::nullopt, with_fallback, true, FallbackPlan::LeftOut, false},
      {"cuda is always unknown", runtime::Cuda{}, std::nullopt, with_fallback, true, FallbackPlan::LeftOut, false},
      {"everything fits", kGpu, 2100 * kMegabyte, with_fallback, true, FallbackPlan::Loads, false},
      {"exactly needs and headroom stays", kGpu, 1600 * kMegabyte, with_fallback, true, FallbackPlan::LeftOut, false},
      {"one byte short moves to the cpu", kGpu, 1600 * kMegabyte - 1, with_fallback, false, FallbackPlan::Loads, true},
      {"the other side's share squeezes the fallback out", kGpu, 2300 * kMegabyte, squeezed, true,
       FallbackPlan::LeftOut, false},
      {"room for the other side too", kGpu, 2400 * kMegabyte, squeezed, true, FallbackPlan::Loads, false},
      {"no fallback", kGpu, 1600 * kMegabyte, PlacementNeeds{.recognition = 1000 * kMegabyte}, true, FallbackPlan::None,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Placement placed = place_recognition(c.configured, c.free, c.needs);
    EXPECT_EQ(runtime::is_gpu(placed.recognition), c.recognition_on_gpu);
    EXPECT_EQ(placed.fallback, c.fallback);
    EXPECT_EQ(placed.on_cpu.has_value(), c.notice);
    if (c.fallback == FallbackPlan::Loads) {
      EXPECT_EQ(placed.fallback_on, placed.recognition);
    }
  }
}

TEST(CheckModelAccelerator, RecognitionOnTheCpuGivesWayToTheTranslationsGpu) {
  struct Case {
    const char* name;
    runtime::Accelerator recognition;
    bool translation_off;
    std::uint32_t gpu_layers;
    std::optional<runtime::Accelerator> configured;
    bool face_to_face_on;
    runtime::Accelerator expected;
  };
  const Case cases[] = {
      {"recognition on a GPU stays", kGpu, false, 99, kGpu, false, kGpu},
      {"the CPU beside translation on a GPU", runtime::Cpu{}, false, 99, kGpu, false, kGpu},
      {"recognition only", runtime::Cpu{}, true, 99, kGpu, false, runtime::Cpu{}},
      {"no GPU layers", runtime::Cpu{}, false, 0, kGpu, false, runtime::Cpu{}},
      {"everything on the CPU", runtime::Cpu{}, false, 99, runtime::Cpu{}, false, runtime::Cpu{}},
      {"face to face with the share on", runtime::Cpu{}, false, 99, kGpu, true, runtime::Cpu{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionConfig config;
    config.translation_off = c.translation_off;
    config.translation.gpu_layers = c.gpu_layers;
    config.accelerator = c.configured;
    config.mic_share = std::make_shared<MicShare>();
    config.mic_share->share_on = c.face_to_face_on;
    config.mic_share_mode = MicShareMode::FaceToFace;
    EXPECT_EQ(check_model_accelerator(config, c.recognition), c.expected);
  }
}

TEST(PlaceRecognition, TheCpuNoticeCarriesFreeAndNeededMegabytes) {
  const Placement placed =
      place_recognition(kGpu, 900 * kMegabyte + 999, PlacementNeeds{.recognition = 1000 * kMegabyte + 5});
  ASSERT_TRUE(placed.on_cpu);
  EXPECT_EQ(*placed.on_cpu, (Notice::RecognitionOnCpu{.free_mb = 900, .needed_mb = 1600}));
}

TEST(PlaceRecognition, HugeNeedsDoNotWrapAround) {
  const Placement placed = place_recognition(kGpu, 2000 * kMegabyte, PlacementNeeds{.recognition = UINT64_MAX - 10});
  EXPECT_FALSE(runtime::is_gpu(placed.recognition));
}

TEST(PlacementLogText, NamesWhereEverythingWent) {
  const PlacementNeeds needs{
      .recognition = 1000 * kMegabyte, .fallback = 500 * kMegabyte, .other_side = 0, .translation = 42 * kMegabyte};
  EXPECT_EQ(placement_log_text(place_recognition(runtime::Cuda{}, std::nullopt, needs), needs),
            "recognition on CUDA (GPU 0) (1000 MB), free memory unknown; the fallback left out (500 MB), 0 MB kept "
            "for the other side's check, 42 MB for translation loading beside it");
  EXPECT_EQ(placement_log_text(place_recognition(kGpu, 5000 * kMegabyte, needs), needs),
            "recognition on DirectML (GPU 0) (1000 MB), 5000 MB free; the fallback on DirectML (GPU 0) (500 MB), 0 MB "
            "kept for the other side's check, 42 MB for translation loading beside it");
  const PlacementNeeds alone{.recognition = 1000 * kMegabyte};
  EXPECT_EQ(placement_log_text(place_recognition(kGpu, 5000 * kMegabyte, alone), alone),
            "recognition on DirectML (GPU 0) (1000 MB), 5000 MB free; no fallback, 0 MB kept for the other side's "
            "check, 0 MB for translation loading beside it");
}

TEST(PlacementNeeds, WhisperDiscountAndTranslationShare) {
  EXPECT_EQ(whisper_discounted(349 * kMegabyte), 0u);
  EXPECT_EQ(whisper_discounted(1000 * kMegabyte), 650 * kMegabyte);
  EXPECT_EQ(translation_need_of_file(10), 6u);  // (10 / 3) * 2, not 20 / 3
}

TEST(NemotronFitsInstead, OnlyWhenWhisperDoesNotFitAndNemotronDoes) {
  EXPECT_TRUE(nemotron_fits_instead(kGpu, 1500 * kMegabyte, 1000 * kMegabyte, 800 * kMegabyte));
  EXPECT_FALSE(nemotron_fits_instead(kGpu, 1600 * kMegabyte, 1000 * kMegabyte, 800 * kMegabyte));  // Whisper fits
  EXPECT_FALSE(nemotron_fits_instead(kGpu, 1300 * kMegabyte, 1000 * kMegabyte, 800 * kMegabyte));  // neither fits
  EXPECT_FALSE(nemotron_fits_instead(kGpu, std::nullopt, 1000 * kMegabyte, 800 * kMegabyte));
  EXPECT_FALSE(nemotron_fits_instead(runtime::Cpu{}, 1500 * kMegabyte, 1000 * kMegabyte, 800 * kMegabyte));
}

class MemoryQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu_.set_adapters({{.index = 0, .name = "Test GPU", .dedicated_memory = 8000 * kMegabyte}});
    questions_.gpu = &gpu_;
    questions_.need = [this](asr::RecognizerKind kind, const std::filesystem::path&) { return needs_[kind]; };
    config_.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet);
    config_.accelerator = kGpu;
    config_.translation.model_path = folder_.path() / "translate.gguf";
    config_.translation.gpu_layers = 99;
  }

  platform::FakeGpuFacts gpu_;
  MemoryQuestions questions_;
  std::map<asr::RecognizerKind, std::uint64_t> needs_{{asr::RecognizerKind::Parakeet, 1000 * kMegabyte},
                                                      {asr::RecognizerKind::Whisper, 2000 * kMegabyte}};
  base::testing::TempFolder folder_;
  SessionConfig config_;
};

TEST_F(MemoryQuestionsTest, AShortageOnTheAcceleratorInUseIsKnown) {
  gpu_.set_free_memory(0, 1000 * kMegabyte);
  EXPECT_EQ(gpu_free_megabytes(questions_, kGpu, 1500 * kMegabyte),
            (MemoryFit{MemoryFit::Short{.known = true, .free_mb = 1000, .needed_mb = 2100}}));
  EXPECT_TRUE(gpu_free_megabytes(questions_, kGpu, 0).fits());
  gpu_.set_free_memory(0, 2100 * kMegabyte);
  EXPECT_TRUE(gpu_free_megabytes(questions_, kGpu, 1500 * kMegabyte).fits());
  // CUDA's free memory is never known.
  EXPECT_EQ(gpu_free_megabytes(questions_, runtime::Cuda{}, 1500 * kMegabyte),
            (MemoryFit{MemoryFit::Short{.known = false, .free_mb = 0, .needed_mb = 2100}}));
}

TEST_F(MemoryQuestionsTest, ModelMemoryFitCountsTwoThirdsOfTheTranslationModel) {
  base::testing::write_text(config_.translation.model_path, std::string(300, 'x'));  // 200 bytes counted
  gpu_.set_free_memory(0, 1600 * kMegabyte + 199);
  EXPECT_EQ(model_memory_fit(questions_, config_),
            (MemoryFit{MemoryFit::Short{.known = true, .free_mb = 1600, .needed_mb = 1600}}));
  gpu_.set_free_memory(0, 1600 * kMegabyte + 200);
  EXPECT_TRUE(model_memory_fit(questions_, config_).fits());

  // A running engine with the same configuration is loaded already, unless the session wants its own.
  gpu_.set_free_memory(0, 1600 * kMegabyte);
  questions_.engine_running = [](const translate::EngineConfig&) { return true; };
  EXPECT_TRUE(model_memory_fit(questions_, config_).fits());
  config_.engine_sharing = kPrivateEngine;
  EXPECT_FALSE(model_memory_fit(questions_, config_).fits());
}

// A session lending its Whisper counts none of it when the same model already lives on the GPU: kept there
// as the other side's check model, or published in the one shared slot.
TEST_F(MemoryQuestionsTest, ALentWhisperLiveOnTheGpuNeedsNoMemory) {
  struct Case {
    const char* name;
    MicShareMode mode;
    std::string kept_name;  // the kept check model's language and variant, for the session's folder
    bool shared_claimed;
    bool fits;
  };
  const Case cases[] = {
      {"kept for the same language", MicShareMode::Lend, "ko/0", false, true},
      {"kept for another language", MicShareMode::Lend, "ja/0", false, false},
      {"kept from another variant", MicShareMode::Lend, "ko/2", false, false},
      {"the shared one is claimed", MicShareMode::Lend, "ja/0", true, true},
      {"not lending", MicShareMode::FaceToFace, "ko/0", true, false},
  };
  config_.translation_off = true;
  config_.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Whisper);
  config_.recognizer_folder.path = "/m/whisper";
  config_.pack.source = "ko";
  gpu_.set_free_memory(0, 1000 * kMegabyte);  // Whisper needs 2000 + 600
  for (const Case& c : cases) {
    base::ManualClock clock;
    KeptSlot kept(clock);
    kept.spawn_kept_thread(RecognizerKey{.path = "/m/whisper", .name = c.kept_name, .asked = kGpu},
                           std::make_unique<testing::FakeRecognizer>("check", nullptr), std::nullopt);
    questions_.kept = &kept;
    config_.mic_share = std::make_shared<MicShare>();
    config_.mic_share_mode = c.mode;
    const WhisperSettings shared{.model_path = "/m/whisper", .language = "ko", .accelerator = kGpu};
    if (c.shared_claimed) {
      ASSERT_TRUE(shared_whisper_claim(config_.mic_share->whisper, shared)) << c.name;
    }
    EXPECT_EQ(model_memory_fit(questions_, config_).fits(), c.fits) << c.name;
    questions_.kept = nullptr;
  }
}

TEST_F(MemoryQuestionsTest, ModelMemoryFitOnTheCpuWithoutTranslationNeedsNothing) {
  config_.accelerator = runtime::Cpu{};
  config_.translation_off = true;
  EXPECT_TRUE(model_memory_fit(questions_, config_).fits());
  // A missing translation model counts 0; the recognizer still counts on a GPU with unknown memory.
  config_.translation_off = false;
  config_.accelerator = kGpu;
  EXPECT_EQ(model_memory_fit(questions_, config_),
            (MemoryFit{MemoryFit::Short{.known = false, .free_mb = 0, .needed_mb = 1600}}));
}

TEST_F(MemoryQuestionsTest, RecognizerFitsGpuCountsTheReplacedRecognizerAsFreed) {
  SessionConfig next = config_;
  next.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Whisper);
  gpu_.set_free_memory(0, 1599 * kMegabyte);  // + 1000 freed < 2000 + 600
  EXPECT_EQ(recognizer_fits_gpu(questions_, config_, next),
            (MemoryFit{MemoryFit::Short{.known = true, .free_mb = 2599, .needed_mb = 2600}}));
  gpu_.set_free_memory(0, 1600 * kMegabyte);
  EXPECT_TRUE(recognizer_fits_gpu(questions_, config_, next).fits());

  // Nothing changes, or the next one runs on the CPU: fits whatever the memory.
  gpu_.set_free_memory(0, 0);
  EXPECT_TRUE(recognizer_fits_gpu(questions_, config_, config_).fits());
  next.accelerator = runtime::Cpu{};
  EXPECT_TRUE(recognizer_fits_gpu(questions_, config_, next).fits());
  // Unknown memory never refuses a switch.
  next.accelerator = runtime::Cuda{};
  EXPECT_TRUE(recognizer_fits_gpu(questions_, config_, next).fits());
}

}  // namespace
}  // namespace tavro::engine
