#include "core/commands/page_commands.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

struct Answers {
  std::vector<Result<nlohmann::json>> got;
  InvokeReply::Sink sink() {
    return [this](Result<nlohmann::json> answer) { got.push_back(std::move(answer)); };
  }
};

TEST(InvokeReply, TheFirstAnswerOfAnyCopyIsTheOnlyOne) {
  Answers answers;
  InvokeReply reply("echo", answers.sink());
  const InvokeReply copy = reply;
  EXPECT_TRUE(answers.got.empty());
  copy.resolve({{"x", 1}});
  reply.reject("too late");
  copy.resolve(2);
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0], nlohmann::json({{"x", 1}}));
}

TEST(InvokeReply, AReplyDroppedUnansweredRejectsTheCall) {
  Answers answers;
  {
    InvokeReply reply("save_settings", answers.sink());
    InvokeReply kept = reply;
  }
  ASSERT_EQ(answers.got.size(), 1u);
  ASSERT_FALSE(answers.got[0]);
  EXPECT_EQ(answers.got[0].error().message, "the command save_settings ended without an answer");
}

TEST(InvokeReply, ARejectionCarriesItsText) {
  Answers answers;
  InvokeReply("open_window", answers.sink()).reject("no window");
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(answers.got[0].error().message, "no window");
}

TEST(InvokeReply, ManyThreadsAnsweringGiveOneAnswer) {
  std::atomic<int> delivered{0};
  for (int round = 0; round < 50; ++round) {
    InvokeReply reply("race", [&](Result<nlohmann::json>) { ++delivered; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([reply, i] { reply.resolve(i); });
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(delivered.load(), 50);
}

TEST(FunctionCommands, HandsTheCallOnAndKnowsNothingWithoutAFunction) {
  std::string seen;
  FunctionCommands commands([&](InvokeCall call) {
    seen = call.name + "@" + call.window + ":" + std::get<nlohmann::json>(call.arguments).dump();
    call.reply.resolve(nullptr);
    return call.name == "known";
  });
  EXPECT_TRUE(commands.dispatch({"known", nlohmann::json{{"a", 1}}, "settings", {}}));
  EXPECT_EQ(seen, "known@settings:{\"a\":1}");
  EXPECT_FALSE(commands.dispatch({"other", nlohmann::json::object(), "settings", {}}));
  EXPECT_FALSE(FunctionCommands(nullptr).dispatch({"known", nlohmann::json::object(), "x", {}}));
  EXPECT_FALSE(NoCommands().dispatch({"known", nlohmann::json::object(), "x", {}}));
}

}  // namespace
}  // namespace tavro::app::core
