/*
 * Checks that packing a recognizer set keeps its parts alive when there is a main recognizer and
 * releases them when there is none, using a recognizer whose destructor raises a flag.
 */
#include "engine/models/kept_record.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

// Released: a recognizer that says when its models are let go.
class Released final : public asr::Recognizer {
 public:
  // The flag is held by reference and written on destruction, so it must be declared before the
  // set that owns the recognizer.
  explicit Released(bool& released) : released_(released) {}
  ~Released() override { released_ = true; }
  std::string describe() const override { return "Released"; }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float>) override { return asr::Transcript{}; }

 private:
  bool& released_;
};

TEST(ModelsKeptRecord, PacksTheWholeSet) {
  bool other_released = false;
  RecognizerSet set;
  set.main = std::make_unique<testing::FakeRecognizer>("Main", nullptr);
  set.others.push_back(std::make_unique<Released>(other_released));
  set.accelerator = runtime::Accelerator{};
  auto kept = models_kept_record(std::move(set));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->main->describe(), "Main");
  ASSERT_EQ(kept->others.size(), 1u);
  EXPECT_TRUE(kept->accelerator);
  EXPECT_FALSE(other_released);
}

TEST(ModelsKeptRecord, WithoutAMainRecognizerTheOthersAreReleased) {
  bool other_released = false;
  RecognizerSet set;
  set.others.push_back(std::make_unique<Released>(other_released));
  // The set is passed by value, so its others are destroyed by the end of this statement.
  EXPECT_FALSE(models_kept_record(std::move(set)));
  EXPECT_TRUE(other_released);
}

}  // namespace
}  // namespace tavro::engine
