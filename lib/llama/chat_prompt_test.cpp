#include "llama/chat_prompt.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::llama {
namespace {

using translate::ChatMessage;
using translate::ChatRole;

TEST(ChatPrompt, WritesTurnsAndOpensTheModelTurn) {
  struct Case {
    const char* name;
    std::vector<ChatMessage> messages;
    const char* prompt;
  };
  const Case cases[] = {
      {"system and user, trimmed",
       {{"  Be brief. ", ChatRole::System}, {"Hi\n", ChatRole::User}},
       "<|turn>system\nBe brief.<turn|>\n<|turn>user\nHi<turn|>\n<|turn>model\n"},
      {"trailing assistant is a prefill after an empty thought channel",
       {{"Hi", ChatRole::User}, {" Sure", ChatRole::Assistant}},
       "<|turn>user\nHi<turn|>\n<|turn>model\n<|channel>thought\n<channel|> Sure"},
      {"earlier answers lose their thoughts",
       {{"Hi", ChatRole::User}, {"A<|channel>x<channel|>B", ChatRole::Assistant}, {"Go", ChatRole::User}},
       "<|turn>user\nHi<turn|>\n<|turn>model\nAB<turn|>\n<|turn>user\nGo<turn|>\n<|turn>model\n"},
      {"unicode white space is trimmed too",
       {{"\xE3\x80\x80"
         "안녕\xC2\xA0",
         ChatRole::User}},
       "<|turn>user\n안녕<turn|>\n<|turn>model\n"},
      {"no messages", {}, "<|turn>model\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chat_prompt_build(c.messages), c.prompt);
  }
}

}  // namespace
}  // namespace tavro::llama
