// The dispatcher on the real task runtime: replies in the order tasks finish, and exactly one reply a call
// when many calls run at once (these tests also run under the thread checker).
#include <atomic>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/testing/fake_ui_thread.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

using nlohmann::json;
using testing::FakeUiThread;
using testing::TestApp;

CommandHandlers threaded_handlers(std::vector<HandlerEntry> entries) {
  CommandHandlers handlers;
  for (auto& entry : entries) {
    auto added = handlers.add(std::move(entry));
    EXPECT_TRUE(added.has_value()) << added.error().message;
  }
  return handlers;
}

TEST(DispatchThreads, TwoTaskCallsCanReplyInTheOppositeOrder) {
  FakeUiThread ui;
  std::promise<void> second_replied;
  std::shared_future<void> second_replied_seen = second_replied.get_future().share();
  const CommandHandlers handlers = threaded_handlers({{"say_phrase", [&](const CommandContext& call) -> CommandResult {
                                                         const std::string text = call.args.text("text");
                                                         if (text == "first") second_replied_seen.wait();
                                                         return json(text);
                                                       }}});
  TestApp t;
  PoolTasks pool(2, 1);
  t.runtime = &pool;
  t.post_to_ui = ui.poster();
  App& app = t.make_with(settings::settings_default());

  std::vector<std::string> order;
  const auto sink = [&](Result<json> reply) {
    ASSERT_TRUE(reply.has_value());
    order.push_back(reply->get<std::string>());
    if (order.back() == "second") second_replied.set_value();
  };
  ASSERT_TRUE(dispatch_command(
      app, {"say_phrase", CallArguments{json{{"text", "first"}}}, "captions", InvokeReply("say_phrase", sink)},
      handlers));
  ASSERT_TRUE(dispatch_command(
      app, {"say_phrase", CallArguments{json{{"text", "second"}}}, "captions", InvokeReply("say_phrase", sink)},
      handlers));
  ASSERT_TRUE(ui.run_until([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
  pool.shutdown();
}

TEST(DispatchThreads, ManyConcurrentCallsGetExactlyOneReplyEachOnTheUserInterfaceThread) {
  FakeUiThread ui;
  std::atomic<int> handled{0};
  const auto echo = [&](const CommandContext& call) -> CommandResult {
    ++handled;
    return json(call.args.text("text"));
  };
  const CommandHandlers handlers = threaded_handlers({
      {"reply", echo},                               // at once
      {"say_phrase", echo},                          // task
      {"selection_copy", echo, TaskPool::Blocking},  // task on the blocking pool
      {"selection_replace",
       [](const CommandContext&) -> CommandResult {  // task that throws
         throw std::runtime_error("boom");
       }},
  });
  TestApp t;
  PoolTasks pool(4, 2);
  t.runtime = &pool;
  t.post_to_ui = ui.poster();
  App& app = t.make_with(settings::settings_default());

  base::LogCapture capture;  // the throwing handler's reports
  const std::thread::id ui_thread = std::this_thread::get_id();
  constexpr int kCalls = 400;
  const char* names[] = {"reply", "say_phrase", "selection_copy", "selection_replace", "camera_on"};
  std::map<int, int> replies_per_call;
  std::map<int, Result<json>> reply_of;
  std::size_t replies = 0;
  bool all_on_ui_thread = true;
  for (int i = 0; i < kCalls; ++i) {
    const std::string tag = std::to_string(i);
    InvokeReply::Sink sink = [&, i](Result<json> reply) {
      all_on_ui_thread = all_on_ui_thread && std::this_thread::get_id() == ui_thread;
      ++replies_per_call[i];
      reply_of.insert_or_assign(i, std::move(reply));
      ++replies;
    };
    ASSERT_TRUE(dispatch_command(
        app, {names[i % 5], CallArguments{json{{"text", tag}}}, "captions", InvokeReply(names[i % 5], sink)},
        handlers));
  }
  ASSERT_TRUE(ui.run_until([&] { return replies >= static_cast<std::size_t>(kCalls); }));
  pool.shutdown();
  EXPECT_EQ(ui.run_all(), 0u);  // nothing came after the last reply

  EXPECT_TRUE(all_on_ui_thread);
  ASSERT_EQ(replies_per_call.size(), static_cast<std::size_t>(kCalls));
  for (int i = 0; i < kCalls; ++i) {
    EXPECT_EQ(replies_per_call[i], 1) << i;
    const Result<json>& reply = reply_of.at(i);
    switch (i % 5) {
      case 3: EXPECT_EQ(reply.error().message, "internal error in selection_replace: boom"); break;
      case 4: EXPECT_EQ(reply.error().message, kNotAvailableYet); break;
      default: EXPECT_EQ(reply, Result<json>(json(std::to_string(i)))) << i;
    }
  }
  EXPECT_EQ(handled.load(), 3 * kCalls / 5);
  EXPECT_EQ(capture.lines().size(), static_cast<std::size_t>(kCalls / 5));
}

}  // namespace
}  // namespace tavro::app::core
