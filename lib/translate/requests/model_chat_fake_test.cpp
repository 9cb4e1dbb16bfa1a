// The chat calls and the shared engine against the fake llama-server of testing/.
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/stop_flag.h"
#include "base/testing/temp_folder.h"
#include "translate/requests/model_chat.h"
#include "translate/requests/request_timer.h"
#include "translate/testing/server_test_support.h"

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using ::testing::ElementsAre;

const std::vector<ChatMessage> kModelChatFakeChat = {{"Translate into German.", ChatRole::System},
                                                     {"Good morning", ChatRole::User}};

// One event line of a streamed answer. The innermost braces make an object and the pair around
// "delta" a one-element list, so "Morgen" becomes data:
// {"choices":[{"delta":{"content":"Morgen"}}]}.
std::string model_chat_fake_data(const std::string& content) {
  return "data: " + json{{"choices", {{{"delta", {{"content", content}}}}}}}.dump();
}

using testing::eventually;

// A zero wait polls without blocking, so eventually() can call it repeatedly.
template <class T>
bool ready(const std::future<T>& future) {
  return future.wait_for(0s) == std::future_status::ready;
}

class EngineChat : public ::testing::Test {
 protected:
  EngineChat() {
    // The streamed answer stops after its first line until the test says "go".
    folder.script({{"stream",
                    {{"lines", {model_chat_fake_data("Guten "), model_chat_fake_data("Morgen"), "data: [DONE]"}},
                     {"hold_after", 1}}}});
  }

  // Each call adds a live handle to the same engine while earlier ones exist. The number a test
  // holds matters: with two, draft_chat watches the queue instead of its own stop test.
  EngineHandle get() {
    auto handle = shared_engine_get(folder.config(), UserKind::Session, stop, list);
    EXPECT_TRUE(handle.has_value()) << handle.error().display();
    return std::move(*handle);
  }

  // streaming_started: the fake has received a streamed request (it now holds the answer).
  bool streaming_started(std::size_t count = 1) {
    return eventually([&] {
      std::size_t streamed = 0;
      for (const json& request : folder.requests()) {
        // Matches the raw body text, so the space after the colon counts. Requests that are not
        // streamed are skipped.
        if (request["body"].get<std::string>().find("\"stream\": true") != std::string::npos) ++streamed;
      }
      return streamed >= count;
    });
  }

  // The file's presence is the signal and its content is empty. One call also serves a second
  // streamed answer later in the same test.
  void go() { base::testing::write_text(folder.path() / "go", ""); }

  testing::FakeLlamaServerFolder folder;
  TranslationModelList list;
  base::StopFlag stop{false};
};

TEST_F(EngineChat, APlainRequestOvertakesARunningDraftAtItsNextLine) {
  const EngineHandle drafts = get();
  const EngineHandle lines = get();  // a second user: drafts give way to its captions
  // The futures are declared after the handles they capture, so leaving the test joins their
  // threads before the handles go.
  auto draft =
      std::async(std::launch::async, [&] { return draft_chat(drafts, kModelChatFakeChat, 120, [] { return false; }); });
  // The draft must hold the model before the caption asks. Otherwise chat() could get the turn at
  // once and there would be nothing to overtake.
  ASSERT_TRUE(streaming_started());
  auto line = std::async(std::launch::async, [&] {
    // The timer belongs to the calling thread, so it is started and taken in the thread that runs
    // chat().
    request_timer_start();
    ChatResult answer = chat(lines, kModelChatFakeChat, 300);
    return std::pair(answer, request_timer_take());
  });
  // The draft gives way at the first line it reads once the caption waits: that may be the line already sent.
  ASSERT_TRUE(eventually([&] { return drafts.engine()->queue().plain_waiting() || ready(draft); }));
  // Released only now, so the draft cannot run to its end before the caption is queued.
  go();
  EXPECT_EQ(draft.get(), ChatResult(std::unexpected(TranslationError::request("draft gave way to a caption"))));
  auto [answer, timer] = line.get();
  ASSERT_TRUE(answer.has_value()) << answer.error().display();
  EXPECT_EQ(answer->text, "fake answer");
  ASSERT_TRUE(timer.has_value());
  EXPECT_EQ(timer->requests, 1u);
  // The index is 1: Draft is 1 and the same user kind adds 0. The caption counted the draft as
  // holder when it queued, and nothing else was served in between.
  EXPECT_EQ(timer->passed_over[passed_over_index(RequestKind::Draft, true)], 1) << "it waited behind the draft";
  // No race here: in_turn releases the turn before chat() returns, and both futures have been
  // read.
  EXPECT_FALSE(drafts.engine()->queue().busy());
}

// With one live handle, draft_chat streams with the caller's test, which answers false. The
// waiting caption therefore does not cut the draft short, and both requests finish in turn.
TEST_F(EngineChat, ADraftOfAnEngineWithOneUserAsksOnlyItsOwnStopTest) {
  const EngineHandle only = get();
  auto draft =
      std::async(std::launch::async, [&] { return draft_chat(only, kModelChatFakeChat, 120, [] { return false; }); });
  ASSERT_TRUE(streaming_started());
  auto line = std::async(std::launch::async, [&] { return chat(only, kModelChatFakeChat, 300); });
  // Waiting for the draft to finish is no alternative here, since its answer is held until go().
  ASSERT_TRUE(eventually([&] { return only.engine()->queue().plain_waiting(); }));
  go();
  auto drafted = draft.get();
  ASSERT_TRUE(drafted.has_value()) << drafted.error().display();
  EXPECT_EQ(drafted->text, "Guten Morgen");
  EXPECT_TRUE(line.get().has_value());
}

TEST_F(EngineChat, AStreamingRequestStopsAsSoonAsAnyRequestWaits) {
  const EngineHandle streams = get();
  const EngineHandle drafts = get();
  // The empty stop test leaves has_waiters() as the only thing that can end this stream.
  auto streamed = std::async(std::launch::async, [&] { return chat_streaming(streams, kModelChatFakeChat, 300, {}); });
  ASSERT_TRUE(streaming_started());
  auto draft =
      std::async(std::launch::async, [&] { return draft_chat(drafts, kModelChatFakeChat, 120, [] { return false; }); });
  ASSERT_TRUE(eventually([&] { return streams.engine()->queue().has_waiters() || ready(streamed); }));
  go();
  EXPECT_EQ(streamed.get(), StreamResult(std::nullopt));
  // The draft gets the model when the stream gives way. Two handles are live, so it watches for
  // plain requests, but none waits and it runs to its end.
  auto drafted = draft.get();
  ASSERT_TRUE(drafted.has_value()) << drafted.error().display();
  EXPECT_EQ(drafted->text, "Guten Morgen");

  // Waiting for its turn, a streaming request gives up when its stop test says so.
  EXPECT_EQ(chat_streaming(streams, kModelChatFakeChat, 300, [] { return true; }), StreamResult(std::nullopt));
  // The plain variant does not ask `stop` while queueing. It takes its turn, and the test ends the
  // stream itself, with the same empty result.
  EXPECT_EQ(chat_streaming_plain(streams, kModelChatFakeChat, 300, [] { return true; }), StreamResult(std::nullopt));
}

// This request is not streamed, so the fake replies with its whole "fake answer" instead of the
// scripted lines.
TEST_F(EngineChat, TheSinkGetsTheServersWholeAnswerOnce) {
  const EngineHandle engine = get();
  std::vector<std::string> pieces;
  auto answer =
      chat_to_sink(engine, kModelChatFakeChat, 300, [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_TRUE(answer.has_value()) << answer.error().display();
  EXPECT_THAT(pieces, ElementsAre("fake answer"));
}

TEST_F(EngineChat, AReleasedServerIsStoppedAndTheNextUserGetsANewOne) {
  const EngineHandle session = get();
  // Kept now for comparison, because the process is gone after the release.
  const int first_pid = session.server()->child->pid();
  shared_engine_release(session.engine());
  // The zero limit leaves no time to wait: the process must have ended by the time
  // shared_engine_release returns.
  EXPECT_TRUE(testing::process_gone(first_pid, 0ms));
  EXPECT_FALSE(shared_engine_loaded(folder.config(), list));

  // The old handle still reaches its queue, so a turn is taken and given back, but the request
  // fails because its server is stopped.
  auto failed = chat(session, kModelChatFakeChat, 300);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, TranslationError::Kind::Request);
  EXPECT_FALSE(session.engine()->queue().busy()) << "the turn is given back after a failure too";

  // The old handle is still alive here, yet a new get() starts a second generation rather than
  // reviving the stopped server.
  const EngineHandle next = get();
  EXPECT_EQ(next.generation(), 2u);
  EXPECT_NE(next.server()->child->pid(), first_pid);
  EXPECT_TRUE(chat(next, kModelChatFakeChat, 300).has_value());
}

}  // namespace
}  // namespace tavro::translate
