/*
 * Compares whole request bodies character by character, so key order, indentation and number
 * format are all fixed, and then checks the removal of end marks.
 */
#include "translate/server/chat_body.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

// One message of each role; the quotes and the line feed must come out escaped, while the Korean
// text must stay as plain UTF-8.
const std::vector<ChatMessage> kChatBodyMessages = {
    {"Translate into Korean.", ChatRole::System}, {"Say \"hi\"\n", ChatRole::User}, {"안녕", ChatRole::Assistant}};

TEST(ChatBody, WholeRequestWithTheAdapterOn) {
  EXPECT_EQ(chat_body(kChatBodyMessages, 300, false, false),
            "{\n"
            "  \"chat_template_kwargs\": {\n"
            "    \"enable_thinking\": false\n"
            "  },\n"
            "  \"max_tokens\": 300,\n"
            "  \"messages\": [\n"
            "    {\n"
            "      \"content\": \"Translate into Korean.\",\n"
            "      \"role\": \"system\"\n"
            "    },\n"
            "    {\n"
            "      \"content\": \"Say \\\"hi\\\"\\n\",\n"
            "      \"role\": \"user\"\n"
            "    },\n"
            "    {\n"
            "      \"content\": \"안녕\",\n"
            "      \"role\": \"assistant\"\n"
            "    }\n"
            "  ],\n"
            "  \"temperature\": 0\n"
            "}");
}

TEST(ChatBody, StreamedRequestWithTheAdapterOff) {
  const std::vector<ChatMessage> one = {{"Hello", ChatRole::User}};
  // One call covers the optional members and the lower bound: "lora" and "stream" appear, and -5
  // is sent as 0. The scale is a floating-point zero, written 0.0, while the temperature is an
  // integer, written 0.
  EXPECT_EQ(chat_body(one, -5, true, true),
            "{\n"
            "  \"chat_template_kwargs\": {\n"
            "    \"enable_thinking\": false\n"
            "  },\n"
            "  \"lora\": [\n"
            "    {\n"
            "      \"id\": 0,\n"
            "      \"scale\": 0.0\n"
            "    }\n"
            "  ],\n"
            "  \"max_tokens\": 0,\n"
            "  \"messages\": [\n"
            "    {\n"
            "      \"content\": \"Hello\",\n"
            "      \"role\": \"user\"\n"
            "    }\n"
            "  ],\n"
            "  \"stream\": true,\n"
            "  \"temperature\": 0\n"
            "}");
}

TEST(ChatBody, StripEndOfTurn) {
  // In the nested case the mark is found at 8 and cut out; the parts around it, "<end_of_" and
  // "turn>", then form a new mark, which stays because joined output is not searched again.
  const std::pair<const char*, const char*> cases[] = {
      {"안녕하세요<end_of_turn>", "안녕하세요"},
      {"<end_of_turn>", ""},
      {"a<end_of_turn>b<end_of_turn><end_of_turn>c", "abc"},
      {"<end_of_<end_of_turn>turn>", "<end_of_turn>"},  // one pass, left to right
      {"no mark", "no mark"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(strip_end_of_turn(text), expected) << text;
}

}  // namespace
}  // namespace tavro::translate
