/*
 * Checks the hand-over between handles through a fake model that logs the calls reaching it.
 * Taking the log also empties it, so each expectation covers only the calls since the last take.
 * The order of entries matters: state put back by take_model comes before the call that caused it.
 */
#include "engine/shared_whisper/shared_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/call_recognizer.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::vector<float> kSilence(1600, 0.0f);

// The fake's first word names the language it is set to, as in " [ko]", so the text shows whose
// state was in force.
std::string heard(const asr::AsrResult<asr::Transcript>& transcript) {
  if (!transcript || transcript->words.empty()) return "(nothing)";
  return transcript->words.front().text;
}

class HandleTest : public ::testing::Test {
 protected:
  HandleTest() {
    auto fake = std::make_unique<testing::CallRecognizer>(log_, "ko");
    // Taken before the move; the model owns the fake, so this pointer lasts only as long as model_
    // is kept alive.
    model_fake_ = fake.get();
    model_ = std::make_shared<SharedModel>(std::move(fake));
  }

  std::shared_ptr<testing::CallLog> log_ = std::make_shared<testing::CallLog>();
  testing::CallRecognizer* model_fake_ = nullptr;
  std::shared_ptr<SharedModel> model_;
};

TEST_F(HandleTest, EachHandlePutsItsOwnStateBackOnlyWhenTheModelChangedHands) {
  Handle korean(model_, "ko");
  Handle english(model_, "en");
  // The model has no owner yet, so take_model applies all three values, the new previous text
  // among them, and the call then sends that text again: hence two equal entries.
  korean.set_previous("ko", "안녕하세요");
  EXPECT_THAT(log_->take(),
              ElementsAre("set_language ko", "set_terms ", "set_previous ko|안녕하세요", "set_previous ko|안녕하세요"));

  EXPECT_EQ(heard(korean.transcribe(kSilence)), " [ko]");
  EXPECT_EQ(heard(korean.transcribe(kSilence)), " [ko]");
  EXPECT_THAT(log_->take(), ElementsAre("transcribe", "transcribe")) << "the same handle twice applies nothing";

  EXPECT_EQ(heard(english.transcribe_stretch(16000, kSilence, true)), " [en]");
  // English has no terms or previous text, but the empty values are sent all the same, to
  // overwrite what Korean left behind.
  EXPECT_THAT(log_->take(),
              ElementsAre("set_language en", "set_terms ", "set_previous |", "transcribe_stretch 16000 partial"))
      << "another handle's previous text must not reach this user";

  EXPECT_EQ(heard(korean.transcribe(kSilence)), " [ko]");
  EXPECT_THAT(log_->take(), ElementsAre("set_language ko", "set_terms ", "set_previous ko|안녕하세요", "transcribe"));
}

TEST_F(HandleTest, TermsAreKeptByTheHandleAndReappliedAfterAnotherUser) {
  Handle first(model_, "ko");
  Handle second(model_, "ja");
  const std::vector<std::string> terms{"Tavro", "Kotlin"};
  first.set_terms(terms);
  EXPECT_THAT(log_->take(),
              ElementsAre("set_language ko", "set_terms Tavro,Kotlin", "set_previous |", "set_terms Tavro,Kotlin"));
  // Any call that goes through take_model changes the owner, even a warm-up, so the first handle
  // must reapply its terms afterwards.
  ASSERT_TRUE(second.warm_up());
  (void)log_->take();
  EXPECT_EQ(heard(first.transcribe(kSilence)), " [ko]");
  EXPECT_THAT(log_->take(), ElementsAre("set_language ko", "set_terms Tavro,Kotlin", "set_previous |", "transcribe"));
}

TEST_F(HandleTest, ARefusedLanguageKeepsTheOldOneAndTheModelsError) {
  model_fake_->refused = {"xx"};
  Handle handle(model_, "ko");
  Handle other(model_, "en");
  auto switched = handle.set_language("xx");
  ASSERT_FALSE(switched);
  EXPECT_EQ(switched.error(), asr::cannot_switch_error("xx"));
  EXPECT_EQ(handle.language(), "ko");
  // Makes the other handle the owner with "ja", so the next call has to put a language back and
  // shows that it is "ko", not the refused "xx".
  ASSERT_TRUE(other.set_language("ja"));
  EXPECT_EQ(other.language(), "ja");
  (void)log_->take();
  EXPECT_EQ(heard(handle.transcribe(kSilence)), " [ko]");
  EXPECT_THAT(log_->take(), ElementsAre("set_language ko", "set_terms ", "set_previous |", "transcribe"));
}

TEST_F(HandleTest, ClearEmptiesTheHandleAndLeavesTheModelWithoutAnOwner) {
  Handle handle(model_, "ko");
  const std::vector<std::string> terms{"Tavro"};
  handle.set_terms(terms);
  handle.set_previous("ko", "앞 문장");
  (void)log_->take();
  handle.clear();
  EXPECT_THAT(log_->take(), ElementsAre("clear"));
  {
    std::lock_guard lock(model_->mutex);
    EXPECT_EQ(model_->owner, 0u);
  }
  // No other handle came between, yet the state is applied again, because clear left the owner at
  // 0; the terms and previous text are now empty.
  EXPECT_EQ(heard(handle.transcribe(kSilence)), " [ko]");
  EXPECT_THAT(log_->take(), ElementsAre("set_language ko", "set_terms ", "set_previous |", "transcribe"));
}

TEST_F(HandleTest, TheModelsFixedAnswersAreReadOnceWhenTheHandleIsMade) {
  model_fake_->answer_speed = asr::DeviceSpeed::Limited;
  model_fake_->answer_context = true;
  model_fake_->answer_in_process = true;
  Handle handle(model_, "ko");
  // Changed after the handle was made: a handle that asked the model each time would give these
  // answers instead.
  model_fake_->answer_speed = asr::DeviceSpeed::TooSlow;
  model_fake_->answer_context = false;
  model_fake_->answer_in_process = false;
  EXPECT_EQ(handle.speed(), asr::DeviceSpeed::Limited);
  EXPECT_TRUE(handle.has_context());
  EXPECT_TRUE(handle.in_process());
  EXPECT_FALSE(handle.is_streaming());
  handle.stream_push(0, kSilence);
  EXPECT_FALSE(handle.heard_language());
  EXPECT_THAT(log_->take(), IsEmpty()) << "streaming never reaches the model";
  EXPECT_EQ(handle.describe(), "Handle { id: " + std::to_string(handle.id()) + ", language: \"ko\" }");
}

TEST_F(HandleTest, EveryHandleHasItsOwnIdAndTheModelLivesAsLongAsOne) {
  std::weak_ptr<SharedModel> watch = model_;
  auto first = std::make_unique<Handle>(model_, "ko");
  auto second = std::make_unique<Handle>(model_, "en");
  // The fixture's own reference goes, so from here only the two handles keep the model alive.
  model_.reset();
  EXPECT_NE(first->id(), second->id());
  // 0 stands for no owner, so a handle with that id would skip applying its state to a fresh
  // model.
  EXPECT_NE(first->id(), 0u);
  first.reset();
  EXPECT_FALSE(watch.expired());
  second.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace tavro::engine
