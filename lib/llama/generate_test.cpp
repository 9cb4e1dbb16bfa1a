#include "llama/generate.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "llama/chat_prompt.h"
#include "llama/testing/scripted_backend.h"
#include "translate/config/request_flag.h"

namespace tavro::llama {
namespace {

using scripted::kChannelCloseToken;
using scripted::kChannelOpenToken;
using scripted::kEog;
using scripted::kThoughtToken;
using scripted::ScriptedBackend;
using scripted::tokens_of;
using ::testing::ElementsAre;
using translate::ChatMessage;
using translate::ChatRole;
using translate::TranslationError;

std::vector<std::int32_t> concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Generate : public ::testing::Test {
 protected:
  translate::Generated run(std::vector<ChatMessage> messages, std::uint32_t max_tokens = 100) {
    pieces.clear();
    GenerationHooks hooks;
    hooks.on_piece = [this](std::string_view piece) { pieces.emplace_back(piece); };
    hooks.should_stop = [this] { return stop_after >= 0 && stop_calls++ >= stop_after; };
    return llama_generate(backend, scripted::scripted_chat_tokens(), state, messages, max_tokens, hooks, speed);
  }

  std::string streamed() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }

  ScriptedBackend backend;
  GenerationState state;
  std::atomic<float> speed{0};
  std::vector<std::string> pieces;
  int stop_after = -1;  // the stop test says yes from its (stop_after + 1)-th question on
  int stop_calls = 0;
  std::vector<ChatMessage> chat{{"Be brief.", ChatRole::System}, {"Hi", ChatRole::User}};
};

TEST_F(Generate, AnswersTheScriptAndMeasuresSpeed) {
  backend.script = concat(tokens_of("  Hello "), {kEog});
  auto answer = run(chat);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "Hello");
  EXPECT_EQ(pieces.front(), "");  // the (empty) prefill comes first
  EXPECT_EQ(streamed(), "  Hello ");
  EXPECT_FLOAT_EQ(speed.load(), 100.0f);  // the script's 10 ms per generated token
}

TEST_F(Generate, PrefillStartsTheAnswerAndIsStreamedFirst) {
  backend.script = concat(tokens_of(" there"), {kEog});
  auto answer = run({{"Hi", ChatRole::User}, {"Sure", ChatRole::Assistant}});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "Sure there");
  EXPECT_THAT(pieces, ElementsAre("Sure", " ", "t", "h", "e", "r", "e"));
  // The prompt ends with the empty thought channel and the prefill.
  const std::string prompt =
      chat_prompt_build(std::vector<ChatMessage>{{"Hi", ChatRole::User}, {"Sure", ChatRole::Assistant}});
  EXPECT_EQ(backend.decoded.front(), concat({scripted::kBos}, tokens_of(prompt)));
}

TEST_F(Generate, ThoughtChannelIsClosedAtOnceAndNeverReachesTheAnswer) {
  // The model opens the thought channel; the generator forces its close, whatever the model wanted next.
  backend.script =
      concat(concat(tokens_of("A"), {kChannelOpenToken, kThoughtToken, 'x'}), concat(tokens_of("B"), {kEog}));
  auto answer = run(chat);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "AB");
  // What was decoded after the prompt: A, the channel open, thought, the forced close (in place of x), B.
  std::vector<std::int32_t> generated;
  for (std::size_t i = 1; i < backend.decoded.size(); ++i) generated.push_back(backend.decoded[i].front());
  EXPECT_THAT(generated, ElementsAre('A', kChannelOpenToken, kThoughtToken, kChannelCloseToken, 'B'));
  EXPECT_EQ(state.prompt_cache, backend.context);
}

TEST_F(Generate, MarkersOutsideTheirPlaceEndTheAnswer) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> script;
    const char* answer;
  };
  const Case cases[] = {
      {"channel open then a word", {'A', kChannelOpenToken, 'b', 'c'}, "A"},
      {"channel close in the text", {'A', kChannelCloseToken, 'b'}, "A"},
      {"channel opened twice, then a word", {'A', kChannelOpenToken, kChannelOpenToken, 'b'}, "A"},
      {"end of generation", {'A', kEog, 'b'}, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend = ScriptedBackend();
    state = GenerationState();
    backend.script = c.script;
    auto answer = run(chat);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.answer);
  }
}

TEST_F(Generate, CharacterSplitOverPiecesArrivesWhole) {
  backend.script = concat(tokens_of("a\xE2\x82\xAC"
                                    "b"),
                          {kEog});  // "€" as three byte tokens
  auto answer = run(chat);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer,
            "a\xE2\x82\xAC"
            "b");
  EXPECT_THAT(pieces, ElementsAre("", "a", "\xE2\x82\xAC", "b"));
}

TEST_F(Generate, InvalidBytesDoNotHoldTheStreamBack) {
  // A stray continuation byte can never become a character: it is streamed replaced, and what follows flows.
  backend.script = concat(tokens_of("a\x80"
                                    "bc\xE2\x82"),
                          {kEog});
  auto answer = run(chat);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer,
            "a\xEF\xBF\xBD"
            "bc\xEF\xBF\xBD");
  // The unfinished character at the end is handed over, replaced, when the generation ends.
  EXPECT_THAT(pieces, ElementsAre("", "a", "\xEF\xBF\xBD", "b", "c", "\xEF\xBF\xBD"));
  EXPECT_EQ(streamed(), *answer);
}

TEST_F(Generate, EndOfTurnTextIsRemovedFromTheAnswer) {
  backend.script = concat(tokens_of("Yes<end_of_turn> "), {kEog});
  auto answer = run(chat);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "Yes");
}

TEST_F(Generate, SecondRequestDecodesOnlyTheNewTail) {
  backend.script = concat(tokens_of("One"), {kEog});
  ASSERT_TRUE(run(chat).has_value());
  const std::size_t first_prompt = state.prompt_tokens;

  std::vector<ChatMessage> longer = chat;
  longer.push_back({"One", ChatRole::Assistant});
  longer.push_back({"More", ChatRole::User});
  backend.restart();
  backend.decoded.clear();
  ASSERT_TRUE(run(longer).has_value());
  const std::vector<std::int32_t> prompt = backend.tokenize(chat_prompt_build(longer), true, true);
  // The first prompt and the answer decoded after it are the start of the second prompt.
  const std::size_t common = first_prompt + std::string("One").size();
  EXPECT_EQ(state.reused_tokens, common);
  EXPECT_EQ(backend.decoded.front(),
            std::vector<std::int32_t>(prompt.begin() + static_cast<std::ptrdiff_t>(common), prompt.end()));
  EXPECT_EQ(state.prompt_cache, backend.context);
}

TEST_F(Generate, IdenticalPromptDecodesItsLastTokenAgain) {
  backend.script = {kEog};
  ASSERT_TRUE(run(chat).has_value());
  backend.restart();
  backend.decoded.clear();
  ASSERT_TRUE(run(chat).has_value());
  EXPECT_EQ(state.reused_tokens, state.prompt_tokens - 1);
  ASSERT_EQ(backend.decoded.size(), 1u);
  EXPECT_EQ(backend.decoded.front(), std::vector<std::int32_t>{'\n'});
}

TEST_F(Generate, CacheThatCannotBeTrimmedStartsOver) {
  backend.script = {kEog};
  ASSERT_TRUE(run(chat).has_value());
  backend.truncate_works = false;  // a cut inside the context fails, a clear works
  backend.restart();
  ASSERT_TRUE(run(chat).has_value());
  EXPECT_EQ(state.reused_tokens, 0u);
  EXPECT_EQ(state.prompt_cache, backend.context);
}

TEST_F(Generate, PromptAndBudgetMustFitTheContext) {
  backend.length = 100;
  const std::size_t prompt = backend.tokenize(chat_prompt_build(chat), true, true).size();
  ASSERT_EQ(prompt, 67u);
  auto answer = run(chat, 34);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), TranslationError::request("67 prompt tokens and 34 to generate do not fit in 100"));
  EXPECT_TRUE(backend.decoded.empty());
  EXPECT_TRUE(run(chat, 33).has_value());
}

TEST_F(Generate, BudgetCountsEveryDecodedToken) {
  backend.script = concat({kChannelOpenToken, kThoughtToken, 0}, tokens_of("abcdef"));
  auto answer = run(chat, 5);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "ab");  // open, thought, close, a, b
}

TEST_F(Generate, DecodeFailuresEmptyTheCache) {
  struct Case {
    const char* name;
    std::size_t failing_call;  // 0: the prompt, 2: the second generated token
    int code;
    std::optional<TranslationError> error;
  };
  const Case cases[] = {
      {"prompt aborted", 0, 2, TranslationError::stopped()},
      {"prompt failed", 0, -3, TranslationError::request("llama_decode failed (-3)")},
      {"generation aborted", 2, 2, TranslationError::stopped()},
      {"generation failed", 2, 1, TranslationError::request("llama_decode failed (1)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend = ScriptedBackend();
    state = GenerationState();
    backend.script = tokens_of("abc");
    backend.decode_failures[c.failing_call] = c.code;
    auto answer = run(chat);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), *c.error);
    EXPECT_TRUE(state.prompt_cache.empty());
    EXPECT_TRUE(backend.context.empty());
  }
}

TEST_F(Generate, StopTestEndsWithoutAnswer) {
  backend.script = tokens_of("abcdef");
  stop_after = 0;  // yes at once
  auto answer = run(chat);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  EXPECT_TRUE(backend.decoded.empty());
  EXPECT_TRUE(pieces.empty());

  stop_after = 3;  // the start, then two steps, then stop
  stop_calls = 0;
  answer = run(chat);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  EXPECT_EQ(streamed(), "ab");
  EXPECT_EQ(state.prompt_cache, backend.context);  // what was decoded stays cached
}

TEST_F(Generate, AdapterFollowsTheThreadFlagAndEmptiesTheCache) {
  backend.script = {kEog};
  ASSERT_TRUE(run(chat).has_value());
  EXPECT_TRUE(backend.adapter_switches.empty());

  translate::thread_request_flag_set(1);
  backend.restart();
  backend.decoded.clear();
  const bool answered = run(chat).has_value();
  translate::thread_request_flag_set(0);
  ASSERT_TRUE(answered);
  EXPECT_THAT(backend.adapter_switches, ElementsAre(false));
  EXPECT_TRUE(state.adapter_off);
  EXPECT_EQ(state.reused_tokens, 0u);  // the whole prompt was decoded again

  backend.restart();
  ASSERT_TRUE(run(chat).has_value());
  EXPECT_THAT(backend.adapter_switches, ElementsAre(false, true));
  EXPECT_FALSE(state.adapter_off);

  backend.adapter_switch_works = false;
  translate::thread_request_flag_set(1);
  backend.restart();
  auto failed = run(chat);
  translate::thread_request_flag_set(0);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), TranslationError::request("cannot change the adapter"));
}

}  // namespace
}  // namespace tavro::llama
