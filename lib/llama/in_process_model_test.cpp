// The request rules of InProcessModel around the generator, on a scripted backend.
#include "llama/in_process_model.h"

#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "llama/testing/scripted_backend.h"

namespace tavro::llama {
namespace {

using scripted::kEog;
using scripted::ScriptedBackend;
using scripted::tokens_of;
using translate::ChatMessage;
using translate::ChatRole;
using translate::TranslationError;

class ScriptedModel : public ::testing::Test {
 protected:
  ScriptedModel() {
    auto cell = std::make_shared<internal::AbortCell>();
    auto owned = std::make_unique<ScriptedBackend>(cell);
    backend = owned.get();
    model = std::make_unique<InProcessModel>(std::move(owned), cell, scripted::scripted_chat_tokens());
  }

  ScriptedBackend* backend;  // owned by the model
  std::unique_ptr<InProcessModel> model;
  const std::vector<ChatMessage> chat{{"Hi", ChatRole::User}};
};

TEST_F(ScriptedModel, DecodeFailureBeforeAnyTextIsRetriedOnAFreshContext) {
  backend->script = {'o', 'k', kEog};
  backend->decode_failures[0] = -1;  // the prompt
  auto answer = model->generate(chat, 10, {}, {});
  ASSERT_TRUE(answer.has_value() && answer->has_value());
  EXPECT_EQ(**answer, "ok");
  EXPECT_EQ(backend->renewals, 1u);
}

TEST_F(ScriptedModel, DecodeFailureAfterTextReachedTheCallerIsReturned) {
  backend->script = {'o', 'k', kEog};
  backend->decode_failures[1] = -1;  // the first generated token, after "o" was streamed
  auto answer = model->generate(chat, 10, [](std::string_view) {}, {});
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), TranslationError::request("llama_decode failed (-1)"));
  EXPECT_EQ(backend->renewals, 0u);
}

TEST_F(ScriptedModel, FailedRenewalReturnsTheFirstFailure) {
  backend->renew_works = false;
  backend->decode_failures[0] = -4;
  auto answer = model->generate(chat, 10, {}, {});
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), TranslationError::request("llama_decode failed (-4)"));
}

TEST_F(ScriptedModel, AbortReachesTheRunningRequestAndThoseWaitingButNotLaterOnes) {
  backend->script = tokens_of("abcdefgh");
  std::promise<void> running;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool first = true;
  auto blocker = std::async(std::launch::async, [&] {
    return model->generate(chat, 8,
                           [&](std::string_view piece) {
                             if (piece.empty() || !first) return;
                             first = false;
                             running.set_value();
                             released.wait();
                           },
                           {});
  });
  running.get_future().wait();
  auto waiter = std::async(std::launch::async, [&] { return model->generate(chat, 8, {}, {}); });
  while (model->waiting_requests() == 0) std::this_thread::yield();

  model->abort();
  release.set_value();
  EXPECT_EQ(blocker.get(), std::unexpected(TranslationError::stopped()));
  const std::size_t decodes = backend->decode_calls;
  EXPECT_EQ(waiter.get(), std::unexpected(TranslationError::stopped()));
  EXPECT_EQ(backend->decode_calls, decodes);  // the waiting request never decoded

  backend->restart();
  auto later = model->generate(chat, 3, {}, {});
  ASSERT_TRUE(later.has_value() && later->has_value());
  EXPECT_EQ(**later, "abc");
}

TEST_F(ScriptedModel, AbortBetweenRequestsDoesNotStopTheNextOne) {
  backend->script = tokens_of("ab");
  model->abort();
  auto answer = model->generate(chat, 5, {}, {});
  ASSERT_TRUE(answer.has_value() && answer->has_value());
  EXPECT_EQ(**answer, "ab");
}

TEST_F(ScriptedModel, ThrowingCallbackFailsTheRequestAndKeepsTheModelUsable) {
  backend->script = tokens_of("ab");
  auto thrown = model->generate(chat, 5,
                                [](std::string_view piece) {
                                  if (!piece.empty()) throw std::runtime_error("caller fault");
                                },
                                {});
  EXPECT_EQ(thrown, std::unexpected(TranslationError::request("the request failed")));
  EXPECT_TRUE(backend->context.empty());

  backend->restart();
  auto answer = model->generate(chat, 5, {}, {});
  ASSERT_TRUE(answer.has_value() && answer->has_value());
  EXPECT_EQ(**answer, "ab");
}

TEST_F(ScriptedModel, NegativeBudgetGeneratesNothing) {
  backend->script = tokens_of("ab");
  const std::vector<ChatMessage> prefilled{{"Hi", ChatRole::User}, {"Pre", ChatRole::Assistant}};
  auto answer = model->generate(prefilled, -5, {}, {});
  ASSERT_TRUE(answer.has_value() && answer->has_value());
  EXPECT_EQ(**answer, "Pre");
  EXPECT_FALSE(model->speed().has_value());
}

}  // namespace
}  // namespace tavro::llama
