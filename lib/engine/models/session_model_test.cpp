/*
 * Checks how a session's model call finds its engine: one already in the slot is used, an empty
 * slot brings a single start, and a failed start or a lack of starter gives an error. The requests
 * that succeed go through a fake llama-server, with a wrapper around the starter counting how
 * often it is called. Tests that put an engine into the slot release it at the end.
 */
#include "engine/models/session_model.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/models/handle_model.h"
#include "engine/testing/server_engine.h"
#include "engine/testing/sharing_models.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using translate::testing::reply;

const std::vector<translate::ChatMessage> kAsk = {{"Translate into Korean.", translate::ChatRole::System},
                                                  {"Good morning", translate::ChatRole::User}};

class SessionModelTest : public translate::testing::TranslatorTest {
 protected:
  // Each call builds a separate shared state over the same slot; only copies of one returned
  // ModelChat share a remembered failure.
  ModelChat model(EngineStarter start) { return session_model_chat(slot_, std::move(start), folder.config()); }

  // counted: a starter over the fake llama-server that counts its starts.
  EngineStarter counted(std::shared_ptr<int> starts) {
    // The starter is moved into the chat, out of the test's reach, so the count lives behind a
    // shared pointer that the test also holds.
    return [this, starts, inner = engine_starter(engines_, slot_, stop_)](const translate::EngineConfig& config) {
      ++*starts;
      return inner(config);
    };
  }

  std::shared_ptr<testing::ServerEngine> engines_ = std::make_shared<testing::ServerEngine>();
  std::shared_ptr<TranslationModelHold> slot_ = std::make_shared<TranslationModelHold>();
  SharedFlag stop_ = make_flag(false);
};

TEST_F(SessionModelTest, TheFirstRequestStartsTheEngineOnceAndKeepsItInTheSlot) {
  replies(reply({"Good morning"}, {"좋은 아침이에요"}));
  auto starts = std::make_shared<int>(0);
  ModelChat chat = model(counted(starts));
  // The copy shares the state of the original, so its request must find the engine that the first
  // one started.
  ModelChat copy = chat;
  auto first = chat(kAsk, 50);
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_EQ(*first, "좋은 아침이에요");
  EXPECT_NE(slot_->current(), nullptr);
  auto second = copy(kAsk, 50);
  ASSERT_TRUE(second);
  EXPECT_EQ(*starts, 1);
  EXPECT_EQ(sent().size(), 2u);
  model_hold_release(*slot_, *engines_);
}

// The slot is filled before the first request, as model loading would do, so the starter is never
// reached.
TEST_F(SessionModelTest, AnEngineLoadedIntoTheSlotIsUsedWithoutAStart) {
  replies(reply({"Good morning"}, {"안녕하세요"}));
  auto held = engines_->shared_engine_start(folder.config(), stop_);
  ASSERT_TRUE(held);
  ASSERT_TRUE(model_hold_keep(*slot_, *held, *engines_, stop_));
  auto starts = std::make_shared<int>(0);
  auto answer = model(counted(starts))(kAsk, 50);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "안녕하세요");
  EXPECT_EQ(*starts, 0);
  model_hold_release(*slot_, *engines_);
}

TEST_F(SessionModelTest, APrivateEngineIsOneNoSharedStartFinds) {
  auto engine_of = [](const RunningModelRef& model) {
    // Compares the engines behind the handles, not the references, since two starts may return
    // separate handles to one engine.
    return dynamic_cast<const HandleModel&>(*model).handle.engine().get();
  };
  auto shared = engines_->shared_engine_start(folder.config(), stop_);
  auto again = engines_->shared_engine_start(folder.config(), stop_);
  auto own = engines_->private_engine_start(folder.config(), stop_);
  ASSERT_TRUE(shared && again && own);
  EXPECT_EQ(engine_of(*shared), engine_of(*again));
  EXPECT_NE(engine_of(*own), engine_of(*shared));
  // One release for each start, so the shared engine is released twice.
  for (const RunningModelRef& model : {*own, *again, *shared}) engines_->shared_engine_release(model);
}

// The slot stays empty after the failed start, so the second answer can only come from the kept
// error; the count of one confirms it.
TEST_F(SessionModelTest, AFailedStartIsKeptAndAnswersEveryLaterRequest) {
  auto sharing = std::make_shared<testing::SharingModels>();
  sharing->failures = {translate::TranslationError::server("llama-server did not start")};
  auto starts = std::make_shared<int>(0);
  ModelChat chat = session_model_chat(
      slot_,
      [starts, inner = engine_starter(sharing, slot_, stop_)](const translate::EngineConfig& config) {
        ++*starts;
        return inner(config);
      },
      translate::EngineConfig{});
  for (int i = 0; i < 2; ++i) {
    auto answer = chat(kAsk, 50);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().display(), "translation server: llama-server did not start");
  }
  EXPECT_EQ(*starts, 1);
}

// An empty starter is a valid argument: the request fails with a text instead of calling an empty
// function.
TEST_F(SessionModelTest, WithoutAStarterAnEmptySlotHasNoModel) {
  auto answer = model(nullptr)(kAsk, 50);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().display(), "translation server: the translation model is not loaded");
}

}  // namespace
}  // namespace tavro::engine
