// Loading over a list of accelerators, the kinds without a loader here, memory needs and expected speeds.
#include "asr/loader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/nemotron/files.h"
#include "asr/parakeet/parakeet.h"
#include "asr/whisper/files.h"
#include "base/testing/temp_folder.h"
#include "test_paths.h"

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
namespace rt = runtime;

// A recognizer whose warm-up answers as told; it counts how many of its kind are alive.
class Fake final : public Recognizer {
 public:
  explicit Fake(std::optional<AsrError> warm_failure, int& alive)
      : warm_failure_(std::move(warm_failure)), alive_(alive) {
    ++alive_;
  }
  ~Fake() override { --alive_; }
  std::string describe() const override { return "Fake"; }
  AsrResult<Transcript> transcribe(std::span<const float>) override {
    if (warm_failure_) return std::unexpected(*warm_failure_);
    return Transcript{};
  }

 private:
  std::optional<AsrError> warm_failure_;
  int& alive_;
};

// What loading does on each accelerator (by its display text): fail, or load a recognizer whose warm-up
// succeeds or fails.
struct Plan {
  std::optional<AsrError> load_failure;
  std::optional<AsrError> warm_failure;
};

struct Attempts {
  std::map<std::string, Plan> plans;
  std::vector<std::string> tried;
  int alive = 0;

  LoadOn loader() {
    return [this](const rt::Accelerator& accelerator) -> AsrResult<std::unique_ptr<Recognizer>> {
      const std::string name = rt::accelerator_fmt(accelerator);
      tried.push_back(name);
      const Plan& plan = plans[name];
      if (plan.load_failure) return std::unexpected(*plan.load_failure);
      return std::make_unique<Fake>(plan.warm_failure, alive);
    };
  }
};

const std::vector<rt::Accelerator> kThree = {rt::Cuda{0}, rt::DirectMl{}, rt::Cpu{}};

TEST(LoadFirstOf, AnEmptyListLoadsNothing) {
  Attempts attempts;
  auto loaded = load_first_of({}, attempts.loader());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), AsrError::model("no accelerator to load on"));
  EXPECT_TRUE(attempts.tried.empty());
}

TEST(LoadFirstOf, MovesOnAfterInferenceAndMessageFailures) {
  Attempts attempts;
  attempts.plans["CUDA (GPU 0)"].load_failure = AsrError::inference("this build has no CUDA support");
  attempts.plans["DirectML"].load_failure = AsrError::message("no adapter");
  auto loaded = load_first_of(kThree, attempts.loader());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->accelerator, rt::Accelerator(rt::Cpu{}));
  EXPECT_EQ(loaded->first_failure, AsrError::inference("this build has no CUDA support"));  // the first, not the last
  EXPECT_EQ(attempts.alive, 1);
  EXPECT_THAT(attempts.tried, ElementsAre("CUDA (GPU 0)", "DirectML", "CPU"));
}

TEST(LoadFirstOf, StopsAtReadAndModelFailures) {
  for (const auto& stop : {AsrError::read("/m/vocab.txt", "the file does not exist"), AsrError::model("bad")}) {
    Attempts attempts;
    attempts.plans["CUDA (GPU 0)"].load_failure = AsrError::inference("x");
    attempts.plans["DirectML"].load_failure = stop;
    auto loaded = load_first_of(kThree, attempts.loader());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), stop);
    EXPECT_THAT(attempts.tried, ElementsAre("CUDA (GPU 0)", "DirectML"));
  }
}

TEST(LoadFirstOf, WhenAllFailTheLastFailureIsReturned) {
  Attempts attempts;
  attempts.plans["CUDA (GPU 0)"].load_failure = AsrError::message("one");
  attempts.plans["DirectML"].load_failure = AsrError::message("two");
  attempts.plans["CPU"].load_failure = AsrError::message("three");
  auto loaded = load_first_of(kThree, attempts.loader());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), AsrError::message("three"));
}

TEST(LoadFirstOf, AFailedWarmUpDropsTheRecognizerAndCountsAsTheAttemptsFailure) {
  Attempts attempts;
  attempts.plans["CUDA (GPU 0)"].warm_failure = AsrError::inference("out of memory");
  auto loaded = load_first_of(kThree, attempts.loader());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->accelerator, rt::Accelerator(rt::DirectMl{}));
  EXPECT_EQ(loaded->first_failure, AsrError::inference("out of memory"));
  EXPECT_EQ(attempts.alive, 1);  // the one that failed its warm-up is gone

  Attempts stopping;
  stopping.plans["CUDA (GPU 0)"].warm_failure = AsrError::model("bad output");
  auto stopped = load_first_of(kThree, stopping.loader());
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), AsrError::model("bad output"));
  EXPECT_EQ(stopping.alive, 0);
}

TEST(LoadFirstOf, ALoaderThatGivesNothingFailsThatAccelerator) {
  int calls = 0;
  const LoadOn loader = [&calls](const rt::Accelerator&) -> AsrResult<std::unique_ptr<Recognizer>> {
    ++calls;
    return std::unique_ptr<Recognizer>();
  };
  auto loaded = load_first_of(kThree, loader);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), AsrError::message("the loader gave no recognizer"));
  EXPECT_EQ(calls, 3);
}

TEST(LoadRecognizer, KindsWithoutALoaderHereFailWithAModelError) {
  struct Case {
    RecognizerKind kind;
    const char* error;
  };
  const Case cases[] = {
      {RecognizerKind::System, "unexpected model: this app has no system recognizer"},
      {static_cast<RecognizerKind>(7), "unexpected model: unknown recognizer kind 7"},
  };
  for (const auto& c : cases) {
    auto loaded = load_recognizer_any(c.kind, "/nowhere", "en", kThree);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().display(), c.error);
  }
}

TEST(SystemRecognizerSlot, IsSetOnce) {
  SystemRecognizerSlot slot;
  EXPECT_EQ(slot.get(), nullptr);
  int alive = 0;
  EXPECT_TRUE(slot.set([&alive](std::string_view) -> AsrResult<std::unique_ptr<Recognizer>> {
    return std::make_unique<Fake>(std::nullopt, alive);
  }));
  EXPECT_FALSE(slot.set([](std::string_view) -> AsrResult<std::unique_ptr<Recognizer>> {
    return std::unexpected(AsrError::message("second"));
  }));
  ASSERT_NE(slot.get(), nullptr);
  auto made = (*slot.get())("ko");
  ASSERT_TRUE(made);
  EXPECT_EQ((*made)->describe(), "Fake");
}

TEST(LoadRecognizerAny, ParakeetFallsBackFromDirectMlToTheCpu) {
  const std::filesystem::path folder = TAVRO_PARAKEET_FIXTURE;
  auto loaded = load_recognizer_any(RecognizerKind::Parakeet, folder, "en", rt::accelerator_fallbacks(rt::DirectMl{}));
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_EQ(loaded->accelerator, rt::Accelerator(rt::Cpu{}));
  ASSERT_TRUE(loaded->first_failure);
  EXPECT_EQ(loaded->first_failure->kind, AsrError::Kind::Inference);
  EXPECT_THAT(loaded->recognizer->describe(), ::testing::HasSubstr("accelerator: CPU"));

  // A folder without a vocabulary fails the same everywhere: nothing else is tried.
  base::testing::TempFolder empty;
  auto unreadable = load_recognizer_any(RecognizerKind::Parakeet, empty.path(), "en", kThree);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().kind, AsrError::Kind::Read);
}

TEST(RecognizerMemoryNeeded, ComesFromTheFileSizes) {
  base::testing::TempFolder folder;
  EXPECT_EQ(recognizer_memory_needed(RecognizerKind::Nemotron, folder.path()), 0u);
  folder.sized("model.gguf.part", 5);
  EXPECT_EQ(recognizer_memory_needed(RecognizerKind::Nemotron, folder.path()), 0u);
  folder.sized("nemotron.q8_0.GGUF", 700'000'000);
  EXPECT_EQ(recognizer_memory_needed(RecognizerKind::Nemotron, folder.path()), 1'200'000'000u);

  folder.sized(kWhisperEncoderFile, 400);
  folder.sized(kWhisperDecoderFile, 401);
  EXPECT_EQ(recognizer_memory_needed(RecognizerKind::Whisper, folder.path()), 801u + 600u);
  folder.sized(kParakeetEncoderFile, 10);
  EXPECT_EQ(recognizer_memory_needed(RecognizerKind::Parakeet, folder.path()), 12u);
  EXPECT_EQ(recognizer_memory_needed(RecognizerKind::System, folder.path()), 0u);
}

TEST(NemotronFindModel, MatchesTheExtensionInAnyCase) {
  base::testing::TempFolder folder;
  auto none = nemotron_find_model(folder.path());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), AsrError::model("no .gguf file in " + folder.path().string()));
  folder.write("model.gguf.part", "");
  EXPECT_FALSE(nemotron_find_model(folder.path()));
  const auto model = folder.write("model.GGUF", "");
  EXPECT_EQ(*nemotron_find_model(folder.path()), model);
  auto missing = nemotron_find_model(folder.path() / "absent");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, AsrError::Kind::Read);
}

TEST(ExpectedSpeed, DependsOnKindPlacementAndFiles) {
  base::testing::TempFolder whisper_fp16;
  base::testing::TempFolder whisper_half;
  whisper_half.write(kWhisperEncoderInt8File, "");
  base::testing::TempFolder whisper_int8;
  whisper_int8.write(kWhisperEncoderInt8File, "");
  whisper_int8.write(kWhisperDecoderInt8File, "");
  struct Case {
    RecognizerKind kind;
    std::filesystem::path folder;
    rt::Accelerator accelerator;
    DeviceSpeed speed;
  };
  const Case cases[] = {
      {RecognizerKind::Whisper, whisper_int8.path(), rt::Cpu{}, DeviceSpeed::Limited},
      {RecognizerKind::Whisper, whisper_half.path(), rt::Cpu{}, DeviceSpeed::TooSlow},
      {RecognizerKind::Whisper, whisper_fp16.path(), rt::Cpu{}, DeviceSpeed::TooSlow},
      {RecognizerKind::Whisper, whisper_int8.path(), rt::DirectMl{}, DeviceSpeed::RealTime},
      {RecognizerKind::Nemotron, whisper_fp16.path(), rt::Cpu{}, DeviceSpeed::Limited},
      {RecognizerKind::Nemotron, whisper_fp16.path(), rt::Cuda{0}, DeviceSpeed::RealTime},
      {RecognizerKind::Parakeet, whisper_fp16.path(), rt::Cpu{}, DeviceSpeed::RealTime},
      {RecognizerKind::System, whisper_fp16.path(), rt::Cpu{}, DeviceSpeed::RealTime},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expected_speed(c.kind, c.folder, c.accelerator), c.speed)
        << static_cast<int>(c.kind) << " on " << rt::accelerator_fmt(c.accelerator);
  }
  const std::pair<std::string, std::string> fp16 = {kWhisperEncoderFile, kWhisperDecoderFile};
  EXPECT_EQ(whisper_model_files(whisper_int8.path(), rt::DirectMl{}), fp16);
}

}  // namespace
}  // namespace tavro::asr
