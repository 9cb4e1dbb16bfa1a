// The in-process worker against a scripted model, on the manual clock: every time rule is stepped, none is
// slept.
#include "translate/in_process/in_process_request.h"

#include <algorithm>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/job_threads.h"
#include "base/log.h"
#include "base/testing/clock_drive.h"
#include "base/testing/temp_folder.h"
#include "base/thread.h"
#include "translate/config/request_flag.h"
#include "translate/server/in_process_chat.h"
#include "translate/testing/fake_model.h"

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::FakeModel;
using testing::FakeScript;
using InProcessRequestKind = InProcessOutcome::Kind;

const std::vector<ChatMessage> kInProcessRequestChat = {{"Translate into German.", ChatRole::System},
                                                        {"Good morning", ChatRole::User}};

std::optional<std::string> answer_of(const InProcessOutcome& outcome) {
  EXPECT_EQ(outcome.kind, InProcessRequestKind::Finished);
  EXPECT_TRUE(outcome.result.has_value()) << outcome.result.error().display();
  return outcome.result ? *outcome.result : std::nullopt;
}

class InProcessWorker : public ::testing::Test {
 protected:
  InProcessWorker() {
    runtime.marker_path_set(marker);
    handle = std::make_shared<InProcessHandle>(runtime, std::make_shared<FakeModel>(script));
  }
  ~InProcessWorker() override {
    script->release();
    EXPECT_TRUE(testing::wait_workers_gone());
  }

  std::future<InProcessOutcome> request(base::Duration timeout, base::Duration stall, StopTest cancel = {},
                                        std::vector<ChatMessage> chat = kInProcessRequestChat) {
    return std::async(std::launch::async, [=, this] {
      return in_process_request(*handle, timeout, stall, chat, 300, cancel,
                                [this](std::string_view piece) { pieces.emplace_back(piece); });
    });
  }

  // step: once the request waits on the clock, moves the clock by `d`.
  void step(base::Duration d) {
    clock.await_waiters(1);
    clock.advance(d);
  }

  // waiting: whether the request still waits (it has settled on the clock again and not returned).
  template <class T>
  bool waiting(std::future<T>& outcome) {
    clock.await_waiters(1);
    return outcome.wait_for(0s) == std::future_status::timeout;
  }

  base::ManualClock clock;
  InProcessRuntime runtime{clock};
  base::testing::TempFolder folder;
  std::filesystem::path marker = folder / "in-app-translation.running";
  std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>();
  std::shared_ptr<InProcessHandle> handle;
  std::vector<std::string> pieces;  // what on_piece received
};

TEST_F(InProcessWorker, PassesThePiecesInOrderBeforeTheAnswer) {
  script->pieces = {"Guten ", "Morgen"};
  thread_request_flag_set(1);
  InProcessOutcome plain = in_process_request(*handle, 20s, 20s, kInProcessRequestChat, 300, {},
                                              [&](std::string_view piece) { pieces.emplace_back(piece); });
  thread_request_flag_set(0);
  EXPECT_EQ(answer_of(plain), "Guten Morgen");
  EXPECT_THAT(pieces, ElementsAre("", "Guten ", "Morgen"));  // no prefill: an empty first piece
  EXPECT_EQ(script->flag_seen, 1) << "the adapter-off flag goes with the request";
  EXPECT_EQ(script->thread_seen, "tavro-translate-in-app");

  pieces.clear();
  std::vector<ChatMessage> prefilled = kInProcessRequestChat;
  prefilled.push_back({"Also:", ChatRole::Assistant});
  EXPECT_EQ(answer_of(request(20s, 20s, {}, prefilled).get()), "Also:Guten Morgen");
  EXPECT_THAT(pieces, ElementsAre("Also:", "Guten ", "Morgen"));
  EXPECT_EQ(script->flag_seen, 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(runtime.marker_uses(), 0u);
}

TEST_F(InProcessWorker, ModelErrorsComeBackUnchanged) {
  script->error = TranslationError::request("no logits");
  EXPECT_EQ(request(20s, 20s).get().result, Generated(std::unexpected(TranslationError::request("no logits"))));
}

TEST_F(InProcessWorker, ACancelledRequestStartsNothing) {
  base::testing::write_text(marker, "left alone");
  InProcessOutcome outcome = in_process_request(*handle, 20s, 20s, kInProcessRequestChat, 300, [] { return true; }, {});
  EXPECT_EQ(answer_of(outcome), std::nullopt);
  EXPECT_EQ(script->calls, 0);
  EXPECT_EQ(base::testing::read_text(marker), "left alone") << "the marker was not touched";
}

TEST_F(InProcessWorker, CancellingWhileTheModelRunsStopsItAtItsNextCheck) {
  script->hold = FakeScript::Hold::AfterFirstPiece;
  script->chatty = true;
  std::atomic<bool> cancel{false};
  std::atomic<int> said_yes{0};
  auto outcome = request(1h, 1h, [&] {
    const bool yes = cancel.load();
    if (yes) ++said_yes;
    return yes;
  });
  script->wait_held();
  EXPECT_TRUE(std::filesystem::exists(marker));
  cancel = true;
  ASSERT_TRUE(base::testing::drive_until(clock, kInProcessPoll,
                                         [&] { return outcome.wait_for(0s) == std::future_status::ready; }));
  EXPECT_EQ(answer_of(outcome.get()), std::nullopt);
  EXPECT_EQ(said_yes.load(), 1) << "asked no more once it said yes";
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(InProcessWorker, AWorkerThatEndsWithoutAResult) {
  script->throws = true;
  base::LogCapture capture;
  EXPECT_EQ(
      request(20s, 20s).get().result,
      Generated(std::unexpected(TranslationError::request("translation in this process ended without an answer"))));
  EXPECT_THAT(capture.lines(), ElementsAre("tavro: internal error in tavro-translate-in-app: the fake model broke"));
}

TEST_F(InProcessWorker, AnAnswerAfterTheDeadlineIsDropped) {
  auto server = server_handle_new(nullptr, EngineConfig{}, "", std::make_shared<ServerLog>(), std::nullopt,
                                  std::nullopt);  // first_request_timeout 180 s
  server->worker = handle;
  script->hold = FakeScript::Hold::AfterFirstPiece;
  script->chatty = true;
  script->honour_stop = false;  // the model does not notice the cancel flag
  auto outcome =
      std::async(std::launch::async, [&] { return in_process_chat(*server, kInProcessRequestChat, 300, {}, {}); });
  script->wait_held();
  step(180s);  // the deadline
  step(1s);
  ASSERT_TRUE(waiting(outcome));
  script->release();  // the answer, a second late
  EXPECT_EQ(outcome.get(),
            Generated(std::unexpected(TranslationError::request("timeout: no answer in this process within 180 s"))));
  EXPECT_FALSE(server->warm.load());
  EXPECT_EQ(runtime.status(), std::nullopt);
  EXPECT_TRUE(handle->has_model()) << "a model that calls back is not stuck";
}

// Quit while a request's worker generates: the exit's close raises the worker's flag, joins it without the clock
// moving, and a request after it starts no worker.
TEST_F(InProcessWorker, TheExitsCloseStopsARunningWorkerAndJoinsIt) {
  script->hold = FakeScript::Hold::AfterFirstPiece;
  script->chatty = true;  // it still asks its stop test while held
  auto outcome = request(1h, 1h);
  script->wait_held();
  EXPECT_EQ(runtime.workers().running(), 1u);

  EXPECT_EQ(runtime.workers_close_within(5s), 0u);
  EXPECT_EQ(runtime.workers().running(), 0u);
  EXPECT_EQ(answer_of(outcome.get()), std::nullopt);
  const auto live = base::live_thread_names();
  EXPECT_EQ(std::count(live.begin(), live.end(), "tavro-translate-in-app"), 0);

  const InProcessOutcome late = in_process_request(*handle, 20s, 20s, kInProcessRequestChat, 300, {}, {});
  EXPECT_EQ(late.result, Generated(std::unexpected(
                             TranslationError::request("cannot start a request: " + std::string(base::kJobsClosing)))));
  EXPECT_EQ(script->calls, 1);
}

// Silence is silence wherever the model is: after its first piece, or evaluating the prompt before it (a decode
// that hangs inside the library makes no callback either).
TEST_F(InProcessWorker, ASilentModelIsDeclaredStuckAfterTheLateWaitAndTheGrace) {
  struct Case {
    base::Duration stall;
    base::Duration grace;
    FakeScript::Hold hold;  // where it falls silent
  };
  for (const Case c :
       {Case{1s, 2s, FakeScript::Hold::AfterFirstPiece}, Case{10s, 10s, FakeScript::Hold::AfterFirstPiece},
        Case{60s, 30s, FakeScript::Hold::AfterFirstPiece}, Case{1s, 2s, FakeScript::Hold::InPrompt},
        Case{20s, 20s, FakeScript::Hold::InPrompt}}) {
    SCOPED_TRACE(std::to_string(c.stall.count()) + (c.hold == FakeScript::Hold::InPrompt ? " in the prompt" : ""));
    auto silent = std::make_shared<FakeScript>();
    silent->hold = c.hold;  // no callback while it holds
    silent->honour_abort = false;
    InProcessRuntime own(clock);
    auto stuck = std::make_shared<InProcessHandle>(own, std::make_shared<FakeModel>(silent));
    auto outcome = std::async(std::launch::async, [&] {
      return in_process_request(*stuck, 1h, c.stall, kInProcessRequestChat, 300, {}, {});
    });
    silent->wait_held();
    step(c.stall);               // silent for the stall limit: the request gives up waiting
    step(kInProcessLateResult);  // no late result, still silent
    step(c.grace - 1ms);
    ASSERT_TRUE(waiting(outcome)) << "still within the grace";
    EXPECT_EQ(own.status(), std::nullopt);
    step(1ms);
    // A model still taken for alive would keep the request waiting: end the hold then, so that the test fails.
    const bool ended = outcome.wait_for(10s) == std::future_status::ready;
    if (!ended) silent->release();
    ASSERT_TRUE(ended) << "not declared stuck at the grace's end";
    EXPECT_EQ(outcome.get().kind, InProcessRequestKind::Stuck);
    EXPECT_EQ(own.status(), EngineStatus::StoppedAnswering);
    EXPECT_EQ(silent->aborts, 1);
    EXPECT_EQ(own.live_models(), 0);
    InProcessOutcome next = in_process_request(*stuck, 1h, c.stall, kInProcessRequestChat, 300, {}, {});
    EXPECT_EQ(next.result,
              Generated(std::unexpected(TranslationError::server("translation in this process stopped answering"))));
    silent->release();
    EXPECT_TRUE(testing::wait_workers_gone());
  }
}

TEST_F(InProcessWorker, StoppingTheEngineEndsAWaitingRequestAtItsNextLook) {
  script->hold = FakeScript::Hold::AfterFirstPiece;
  script->honour_abort = false;  // the worker runs on after the stop
  runtime.opener_install([](const EngineConfig&, auto, const auto&) -> Opened {
    return std::unexpected(TranslationError::server("unused"));
  });
  auto outcome = request(1h, 1h);
  script->wait_held();
  clock.await_waiters(1);
  in_process_stop(*handle);
  step(kInProcessPoll);
  EXPECT_EQ(outcome.get().result, Generated(std::unexpected(TranslationError::stopped())));
  EXPECT_EQ(runtime.abandoned_workers(), 1u);
  clock.advance(kAbandonedWorkerLimit - 1ms);
  EXPECT_TRUE(runtime.opener_get(false).opener.has_value()) << "the worker may still notice the abort";
  clock.advance(1ms);
  // Still running 3 s after the stop: the model does not answer its abort, and no next engine runs in here.
  EXPECT_EQ(runtime.opener_get(false).recorded, EngineStatus::StoppedAnswering);
  script->release();
  EXPECT_TRUE(testing::wait_workers_gone());
  EXPECT_EQ(runtime.abandoned_workers(), 0u);
}

TEST_F(InProcessWorker, TheFirstAnswerMakesTheEngineWarmAndLaterOnesAdaptTheTimeOuts) {
  EngineConfig config;
  config.request_timeout = 20s;  // time-outs (20 s, 120 s, 20 s) until the backend is known
  auto server = server_handle_new(nullptr, config, "", std::make_shared<ServerLog>(), std::nullopt, std::nullopt);
  server->worker = handle;
  const RequestTimeouts before = server->timeouts();

  script->hold = FakeScript::Hold::AfterFirstPiece;
  script->chatty = true;
  auto first =
      std::async(std::launch::async, [&] { return in_process_chat(*server, kInProcessRequestChat, 300, {}, {}); });
  script->wait_held();
  step(10s);
  script->release();
  EXPECT_EQ(first.get(), Generated(std::optional<std::string>("fake answer")));
  EXPECT_TRUE(server->warm.load());
  EXPECT_EQ(server->timeouts(), before) << "the first answer does not adapt";

  // A request cancelled before it starts changes nothing.
  EXPECT_EQ(in_process_chat(*server, kInProcessRequestChat, 300, [] { return true; }, {}),
            Generated(std::optional<std::string>()));
  EXPECT_EQ(server->timeouts(), before);

  script->hold_again();
  auto second =
      std::async(std::launch::async, [&] { return in_process_chat(*server, kInProcessRequestChat, 300, {}, {}); });
  script->wait_held();
  step(10s);  // within the warm time-out of 20 s
  script->release();
  EXPECT_TRUE(second.get().has_value());
  EXPECT_EQ(server->timeouts().current, 30s) << "three times the answer's 10 s";
}

}  // namespace
}  // namespace tavro::translate
