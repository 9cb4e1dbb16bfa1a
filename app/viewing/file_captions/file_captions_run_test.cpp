#include "viewing/file_captions/file_captions_run.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/testing/eventually.h"
#include "base/thread.h"
#include "core/app.h"
#include "core/commands/picked_path_arg.h"
#include "core/lifecycle/exit_steps.h"
#include "core/testing/test_app.h"
#include "engine/controls.h"
#include "settings/record.h"
#include "viewing/file_captions/file_captions.h"
#include "viewing/file_captions/file_captions_status.h"
#include "viewing/file_captions/testing/viewing_calls.h"
#include "viewing/viewing_hooks.h"

namespace tavro::app::viewing {
namespace {

using nlohmann::json;
using testing::error_of;
using testing::ViewingCalls;

// Script: a run body the test steers from its own thread. The body runs each step the test hands it on the
// run's thread, in order, until the test ends it with an answer; its thread start counts the threads that
// ended (the end of the run and its event included).
class Script {
 public:
  RunServices services() {
    return {.body = [this](const RunInputs& inputs) { return run(inputs); },
            .thread_start = [this](std::function<void()> thread_body) -> Result<void> {
              std::thread([this, thread_body = std::move(thread_body)] {
                thread_body();
                std::lock_guard lock(mutex_);
                ++ended_;
                changed_.notify_all();
              }).detach();
              return {};
            }};
  }
  // step: runs `step` on the run's thread and returns once it has run.
  void step(std::function<void(const RunInputs&)> step) {
    std::unique_lock lock(mutex_);
    steps_.push_back({std::move(step), std::nullopt});
    const std::size_t wanted = ++handed_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_ >= wanted; });
  }
  // end: makes the body answer `end`, and returns once the run's thread has ended (its end sent).
  void end(Result<void> end) {
    std::unique_lock lock(mutex_);
    steps_.push_back({nullptr, std::move(end)});
    ++handed_;
    const std::size_t wanted = ended_ + 1;
    changed_.notify_all();
    changed_.wait(lock, [&] { return ended_ >= wanted; });
  }

 private:
  struct Step {
    std::function<void(const RunInputs&)> run;
    std::optional<Result<void>> end;
  };
  Result<void> run(const RunInputs& inputs) {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !steps_.empty(); });
      Step next = std::move(steps_.front());
      steps_.pop_front();
      if (next.end) {
        ++done_;
        return std::move(*next.end);
      }
      lock.unlock();
      next.run(inputs);
      lock.lock();
      ++done_;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Step> steps_;
  std::size_t handed_ = 0;
  std::size_t done_ = 0;
  std::size_t ended_ = 0;
};

const json kFreshStatus = {{"cues", 0},     {"done", 0.0},     {"elapsed", 0.0},     {"error", nullptr},
                           {"id", nullptr}, {"left", nullptr}, {"seconds", nullptr}, {"state", "decoding"}};

class FileCaptionsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::Settings settings = settings::settings_default();
    settings.profile = "viewing";
    (void)t.make_with(std::move(settings));
    t.app->picked_paths().remember("captions", file);
  }
  Result<json> start() { return calls.call(t, "file_captions_start", {{"path", file}, {"original", true}}); }
  json status() { return calls.call(t, "file_captions_status").value_or(json("no status")); }
  // events: the payloads of "file-captions" sent so far.
  std::vector<json> events() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == kFileCaptionsEvent && sent.target == "*") out.push_back(sent.payload);
    }
    return out;
  }
  // set_state: the run's body moves the stage to `state`.
  void set_state(FileCaptionsState state) {
    script.step([state](const RunInputs& in) {
      in.status->with([state](FileCaptionsStatus& s) noexcept { s.state = state; });
    });
  }

  const std::string file = "/media/talk.m4a";
  Script script;  // outlives the App: a run's thread counts its end on it
  app::core::testing::TestApp t;
  ViewingCalls calls{ViewingServices{.run = script.services()}};
};

TEST_F(FileCaptionsRunTest, BeforeAnyRunTheStatusIsEmptyAndNotBusy) {
  EXPECT_EQ(status(), (json{{"busy", false},
                            {"cues", 0},
                            {"done", 0.0},
                            {"elapsed", 0.0},
                            {"error", nullptr},
                            {"id", nullptr},
                            {"left", nullptr},
                            {"seconds", nullptr},
                            {"state", ""}}));
  EXPECT_FALSE(file_captions_running(file_captions(*t.app)));
}

TEST(FileCaptionsRunStart, OutsideTheWatchingModeAStartIsRefusedAndNothingIsSent) {
  app::core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());  // the profile "meeting"
  bool ran = false;
  const RunServices services{.body = [&ran](const RunInputs&) -> Result<void> {
    ran = true;
    return {};
  }};
  auto started = file_captions_start(app, "/media/talk.m4a", false, services);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message, kNotViewing);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(t.emitter.sent().empty());
  EXPECT_FALSE(file_captions_running(file_captions(app)));
  EXPECT_EQ(file_captions(app).status->copy().state, FileCaptionsState::None);
}

TEST_F(FileCaptionsRunTest, AStartTakesOnlyAPathTheCallingWindowPicked) {
  EXPECT_EQ(error_of(calls.call(t, "file_captions_start", {{"path", "/media/other.m4a"}, {"original", false}})),
            core::kNotPicked);
  EXPECT_EQ(error_of(calls.call(t, "file_captions_start", {{"path", file}, {"original", false}}, "settings")),
            core::kNotPicked);
  EXPECT_FALSE(file_captions_running(file_captions(*t.app)));
  EXPECT_TRUE(events().empty());
}

TEST_F(FileCaptionsRunTest, AnAcceptedStartHandsTheRunItsInputsAndIsBusyUntilTheRunEnds) {
  ASSERT_TRUE(start());
  EXPECT_EQ(events(), std::vector<json>{kFreshStatus});
  EXPECT_TRUE(file_captions_running(file_captions(*t.app)));
  EXPECT_EQ(status().at("busy"), true);
  script.step([this](const RunInputs& in) {
    EXPECT_EQ(in.path, file);
    EXPECT_TRUE(in.original);
    EXPECT_EQ(in.status, file_captions(*t.app).status);
    EXPECT_EQ(in.speed, file_captions(*t.app).speed);
    EXPECT_FALSE(in.run.cancel->load());
    EXPECT_FALSE(in.run.paused->load());
    EXPECT_FALSE(in.run.controls->copy());
  });

  // A second start while the run exists: "busy", the status and the run untouched.
  script.step([](const RunInputs& in) {
    in.status->with([](FileCaptionsStatus& s) noexcept {
      s.state = FileCaptionsState::Running;
      s.seconds = 12.5;
      s.cues = 3;
    });
  });
  const json before = status();
  EXPECT_EQ(error_of(start()), kBusy);
  EXPECT_EQ(status(), before);
  EXPECT_EQ(events().size(), 1u);

  script.end({});
  EXPECT_FALSE(file_captions_running(file_captions(*t.app)));
  const json last = events().back();
  EXPECT_EQ(last.at("state"), "done");
  EXPECT_EQ(last.at("left"), 0.0);
  EXPECT_EQ(last.at("cues"), 3);
  EXPECT_EQ(status().at("busy"), false);
}

TEST_F(FileCaptionsRunTest, PauseAndResumeMoveTheStageAsTheTableSaysAndEachSendsAnEvent) {
  using S = FileCaptionsState;
  struct Case {
    S before;
    bool on;
    S after;
  };
  const Case cases[] = {
      {S::Decoding, true, S::Paused},      {S::Decoding, false, S::Decoding}, {S::Loading, true, S::Paused},
      {S::Loading, false, S::Loading},     {S::Running, true, S::Paused},     {S::Running, false, S::Running},
      {S::Paused, true, S::Paused},        {S::Paused, false, S::Running},    {S::Finishing, true, S::Finishing},
      {S::Finishing, false, S::Finishing}, {S::Done, true, S::Done},          {S::Failed, false, S::Failed},
      {S::Cancelled, true, S::Cancelled},  {S::None, true, S::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(file_captions_state_word(c.before)) + (c.on ? " paused" : " resumed"));
    ASSERT_TRUE(start());
    // The run's live session runs: its controls are in the slot.
    const engine::SharedFlag session_paused = std::make_shared<std::atomic<bool>>(!c.on);
    script.step([&](const RunInputs& in) {
      engine::Controls controls;
      controls.paused = session_paused;
      in.run.controls->replace(std::move(controls));
      in.run.paused->store(!c.on);
    });
    set_state(c.before);
    const std::size_t sent = events().size();

    ASSERT_TRUE(calls.call(t, "file_captions_pause", {{"on", c.on}}));
    ASSERT_EQ(events().size(), sent + 1);
    EXPECT_EQ(events().back().at("state"), file_captions_state_word(c.after));
    EXPECT_EQ(session_paused->load(), c.on);
    script.step([&](const RunInputs& in) { EXPECT_EQ(in.run.paused->load(), c.on); });
    script.end({});
  }
}

TEST_F(FileCaptionsRunTest, TwoPausesSendTwoEventsAndAResumeWhileRunningSendsOne) {
  ASSERT_TRUE(start());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(calls.call(t, "file_captions_pause", {{"on", true}}));
  ASSERT_EQ(events().size(), 3u);
  EXPECT_EQ(events()[1].at("state"), "paused");
  EXPECT_EQ(events()[2].at("state"), "paused");

  // Resumed during decoding: "running" although decoding goes on; the run's end of decoding says "loading".
  ASSERT_TRUE(calls.call(t, "file_captions_pause", {{"on", false}}));
  EXPECT_EQ(events().back().at("state"), "running");
  ASSERT_TRUE(calls.call(t, "file_captions_pause", {{"on", false}}));
  ASSERT_EQ(events().size(), 5u);
  EXPECT_EQ(events().back().at("state"), "running");
  script.end({});
}

TEST_F(FileCaptionsRunTest, WithoutARunPauseAndCancelDoNothing) {
  EXPECT_EQ(calls.call(t, "file_captions_pause", {{"on", true}}).value_or("failed"), nullptr);
  EXPECT_EQ(calls.call(t, "file_captions_cancel").value_or("failed"), nullptr);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(status().at("state"), "");
}

TEST_F(FileCaptionsRunTest, ACancelSendsNothingUntilTheRunEndsAsCancelled) {
  ASSERT_TRUE(start());
  set_state(FileCaptionsState::Running);
  ASSERT_EQ(calls.call(t, "file_captions_cancel").value_or("failed"), nullptr);
  EXPECT_EQ(events().size(), 1u);
  bool cancelled = false;
  script.step([&](const RunInputs& in) { cancelled = in.run.cancel->load(); });
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(file_captions_running(file_captions(*t.app)));

  script.end(fail(ErrorKind::Cancelled, std::string(kCancelledWord)));
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events().back().at("state"), "cancelled");
  EXPECT_EQ(events().back().at("error"), nullptr);
  EXPECT_FALSE(file_captions_running(file_captions(*t.app)));
}

TEST_F(FileCaptionsRunTest, AFailedRunKeepsItsWordAndTheSpeedItHad) {
  file_captions(*t.app).speed->replace(0.7);
  ASSERT_TRUE(start());
  script.step([](const RunInputs& in) { in.status->with([](FileCaptionsStatus& s) noexcept { s.seconds = 100.0; }); });
  script.end(fail(ErrorKind::InvalidInput, "unsupported"));
  EXPECT_EQ(events().back().at("state"), "failed");
  EXPECT_EQ(events().back().at("error"), "unsupported");
  EXPECT_EQ(file_captions(*t.app).speed->copy(), 0.7);
}

TEST_F(FileCaptionsRunTest, ANormalEndMeasuresTheSpeedOnlyOverAStatedLength) {
  struct Case {
    const char* what;
    std::optional<double> seconds;
    std::optional<double> speed;
  };
  const Case cases[] = {
      {"100 s of media in 30 s", 100.0, 0.3},
      {"a length never known", std::nullopt, 0.3},
      {"an empty file", 0.0, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(start());
    script.step([&](const RunInputs& in) {
      in.status->with([&](FileCaptionsStatus& s) noexcept { s.seconds = c.seconds; });
      t.clock.advance(std::chrono::seconds(30));
    });
    script.end({});
    EXPECT_EQ(events().back().at("state"), "done");
    const std::optional<double> speed = file_captions(*t.app).speed->copy();
    ASSERT_TRUE(speed);
    EXPECT_DOUBLE_EQ(*speed, *c.speed);
  }
}

TEST_F(FileCaptionsRunTest, AStartAfterAFinishedRunResetsEverythingButTheSpeed) {
  ASSERT_TRUE(start());
  script.step([this](const RunInputs& in) {
    in.status->with([](FileCaptionsStatus& s) noexcept {
      s.seconds = 200.0;
      s.done = 200.0;
      s.cues = 41;
      s.id = "tavro-subtitles-1";
      s.elapsed = 60;
    });
    t.clock.advance(std::chrono::seconds(60));
  });
  script.end({});
  ASSERT_EQ(file_captions(*t.app).speed->copy(), 0.3);

  ASSERT_TRUE(start());
  EXPECT_EQ(events().back(), kFreshStatus);
  json busy = kFreshStatus;
  busy["busy"] = true;
  EXPECT_EQ(status(), busy);
  EXPECT_EQ(file_captions(*t.app).speed->copy(), 0.3);
  script.end({});
}

TEST(FileCaptionsRunStart, AThreadThatCannotStartEndsTheRunAsFailed) {
  app::core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  settings.profile = "viewing";
  core::App& app = t.make_with(settings);
  bool ran = false;
  const RunServices services{.body = [&ran](const RunInputs&) -> Result<void> {
                               ran = true;
                               return {};
                             },
                             .thread_start = [](std::function<void()>) -> Result<void> {
                               return fail(ErrorKind::Unavailable, "Resource temporarily unavailable");
                             }};
  ASSERT_TRUE(file_captions_start(app, "/media/talk.m4a", false, services));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(file_captions_running(file_captions(app)));
  std::vector<std::string> states;
  for (const auto& sent : t.emitter.sent()) states.push_back(sent.payload.at("state"));
  EXPECT_EQ(states, (std::vector<std::string>{"decoding", "failed"}));
  EXPECT_EQ(t.emitter.sent().back().payload.at("error"), "Resource temporarily unavailable");
  // The next start is taken.
  EXPECT_TRUE(file_captions_start(app, "/media/talk.m4a", false, services));
}

// The run's events and progress race the page's status reads and pauses (run under the thread checker).
TEST_F(FileCaptionsRunTest, TheRunsEventsRaceTheStatusAnswers) {
  ASSERT_TRUE(start());
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    while (reading.load()) {
      (void)status();
      file_captions_pause(*t.app, true);
      file_captions_pause(*t.app, false);
    }
  });
  script.step([this](const RunInputs& in) {
    for (int i = 1; i <= 200; ++i) {
      in.status->with([i](FileCaptionsStatus& s) noexcept {
        s.done = i;
        s.cues = static_cast<std::uint64_t>(i);
      });
      file_captions_emit(in.app, in.status);
    }
  });
  reading.store(false);
  reader.join();
  script.end({});
  EXPECT_EQ(events().back().at("cues"), 200);
  EXPECT_EQ(events().back().at("state"), "done");
}

// A media file being captioned as the program quits: the run's thread is the record's, and the exit's step cancels
// the run and joins the thread, so nothing of the run goes on past the App. A start after it is refused.
TEST(FileCaptionsRunExit, TheExitCancelsTheRunAndJoinsItsThread) {
  app::core::testing::TestApp t;
  t.viewing = program_viewing_hooks();
  settings::Settings settings = settings::settings_default();
  settings.profile = "viewing";
  core::App& app = t.make_with(std::move(settings));
  std::atomic<bool> waiting{false};
  const RunServices services{.body = [&waiting](const RunInputs& in) -> Result<void> {
    waiting.store(true);
    while (!in.run.cancel->load()) std::this_thread::yield();  // a run that only a cancel ends
    return fail(ErrorKind::Unavailable, std::string(kCancelledWord));
  }};
  ASSERT_TRUE(file_captions_start(app, "/media/talk.m4a", false, services));
  ASSERT_TRUE(base::testing::eventually([&] { return waiting.load(); }));
  for (const core::ExitStep& step : core::exit_steps()) {
    if (step.name == "file-captions") step.run(app);
  }
  for (const std::string& name : base::live_thread_names()) EXPECT_NE(name, "tavro-file-captions");
  EXPECT_FALSE(file_captions_running(file_captions(app)));
  EXPECT_EQ(file_captions(app).status->copy().state, FileCaptionsState::Cancelled);
  EXPECT_EQ(file_captions(app).threads.running(), 0u);
  ASSERT_TRUE(file_captions_start(app, "/media/talk.m4a", false, services));
  EXPECT_EQ(file_captions(app).status->copy().state, FileCaptionsState::Failed);
  EXPECT_FALSE(file_captions_running(file_captions(app)));
}

}  // namespace
}  // namespace tavro::app::viewing
