#include "engine/services/device_model_request.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using translate::ChatMessage;
using translate::ChatRole;

struct Calls {
  int count = 0;
  std::string instruction;
  std::string request;
  std::int32_t limit = 0;
};

ModelFunction answering(Calls& calls, ModelAnswer answer) {
  return [&calls, answer](std::string_view instruction, std::string_view request, std::int32_t limit) {
    ++calls.count;
    calls.instruction = instruction;
    calls.request = request;
    calls.limit = limit;
    return answer;
  };
}

TEST(DeviceModelRequest, PassesTheTwoTextsAndTheLimitAndTrimsTheAnswer) {
  Calls calls;
  const std::vector<ChatMessage> messages{{.text = "Take notes.", .role = ChatRole::System},
                                          {.text = "[1] Hello", .role = ChatRole::User}};
  const ModelAnswer answer =
      device_model_request(answering(calls, std::string("\n {\"summary\": \"Hi\"}  ")), messages, 256);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "{\"summary\": \"Hi\"}");
  EXPECT_EQ(calls.count, 1);
  EXPECT_EQ(calls.instruction, "Take notes.");
  EXPECT_EQ(calls.request, "[1] Hello");
  EXPECT_EQ(calls.limit, 256);

  const ModelAnswer blank = device_model_request(answering(calls, std::string(" \n\t ")), messages, 8);
  ASSERT_TRUE(blank);
  EXPECT_EQ(*blank, "");
  const ModelAnswer failed =
      device_model_request(answering(calls, std::unexpected(std::string(" busy "))), messages, 8);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), " busy ");
}

TEST(DeviceModelRequest, AnyOtherNumberOfMessagesFailsWithoutAskingTheModel) {
  Calls calls;
  const ChatMessage message{.text = "x"};
  for (const std::vector<ChatMessage>& messages :
       {std::vector<ChatMessage>{message}, std::vector<ChatMessage>{message, message, message}}) {
    const ModelAnswer answer = device_model_request(answering(calls, std::string("no")), messages, 8);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the device's model takes an instruction and a request");
  }
  EXPECT_EQ(calls.count, 0);
}

TEST(CitedLineIds, SkipsPositionsPastTheEndAndSortsWithoutRepeats) {
  const std::vector<std::uint64_t> recent{40, 41, 45};
  EXPECT_EQ(cited_line_ids(std::vector<std::uint64_t>{2, 0, 0, 3}, recent), (std::set<std::uint64_t>{40, 45}));
  EXPECT_TRUE(cited_line_ids({}, recent).empty());
}

}  // namespace
}  // namespace tavro::engine
