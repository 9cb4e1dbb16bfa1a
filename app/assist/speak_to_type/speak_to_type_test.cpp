// Speak-to-type as the program reaches it, with its real worker thread: the shortcut handler and the page
// commands racing into the worker, the view the page asks for, the give-way and the exit's stop.
#include "assist/speak_to_type/speak_to_type.h"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/assist_steps.h"
#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"
#include "core/tray/shortcut_keys.h"
#include "core/tray_actions/shortcut_press.h"
#include "platform/fake/fake_global_keys.h"

namespace tavro::app::assist {
namespace {

using core::SpeakToTypeMessage;
using nlohmann::json;
using ::testing::Contains;
using ::testing::Not;

platform::KeyAccelerator key(std::string_view text) { return *platform::accelerator_parse(text); }

// Waiting runs: each waits for its stop flag and ends as a session does.
SpeakToTypeRuns waiting_runs() {
  auto body = [](SpeakToTypeRun run) {
    run.stop->wait(false);
    (void)run.sender.send({SpeakToTypeMessage::SessionEnded{run.generation}});
  };
  return {
      .setup = [](core::App&, const settings::Settings&) -> Result<engine::SessionConfig> {
        return engine::SessionConfig{};
      },
      .engine_thread = [body](core::App&, engine::SessionConfig, SpeakToTypeRun run) { body(std::move(run)); },
      .preview_thread = [body](core::App&, SpeakToTypeRun run) { body(std::move(run)); },
      .memory_fit = [](core::App&, const engine::SessionConfig&) { return engine::MemoryFit{}; },
      .my_speech_running = [](core::App&) { return false; },
  };
}

class SpeakToType : public ::testing::Test {
 protected:
  core::App& make(settings::Settings s = settings::settings_default()) {
    runs = waiting_runs();
    t.global_keys = [this](platform::KeyPressHandler handler) -> Result<std::unique_ptr<platform::GlobalKeys>> {
      auto made = std::make_unique<platform::FakeGlobalKeys>(std::move(handler));
      keys = made.get();
      return std::unique_ptr<platform::GlobalKeys>(std::move(made));
    };
    t.assist = program_assist_hooks(runs);
    core::App& app = t.make_with(std::move(s));
    core::shortcut_handler_install(app);
    (void)speak_to_type_commands_add(handlers, runs);
    return app;
  }
  ~SpeakToType() override {
    if (t.app) core::assist_stop(*t.app);
  }

  Result<json> command(std::string name, json args) {
    std::optional<Result<json>> got;
    (void)core::dispatch_command(
        *t.app,
        core::InvokeCall{std::move(name), core::CallArguments{std::move(args)}, "typing",
                         core::InvokeReply("test", [&](Result<json> reply) { got = std::move(reply); })},
        handlers);
    if (!got) return fail(ErrorKind::Internal, "no reply");
    return std::move(*got);
  }

  // phases: the phases the indicator was sent, once `count` were (or the emitter's patience ran out).
  std::vector<std::string> phases(std::size_t count) {
    for (;;) {
      const auto all = t.emitter.sent();
      std::vector<std::string> seen;
      for (const auto& sent : all) {
        if (sent.event == "speak-to-type") seen.push_back(sent.payload.value("phase", ""));
      }
      if (seen.size() >= count || !t.emitter.await_sent(all.size() + 1)) return seen;
    }
  }

  core::testing::TestApp t;
  SpeakToTypeRuns runs;
  core::CommandHandlers handlers;
  platform::FakeGlobalKeys* keys = nullptr;
};

TEST_F(SpeakToType, TheViewIsNullUntilTheFirstEmissionAndThenTheLastOne) {
  core::App& app = make();
  EXPECT_EQ(command("speak_to_type_view", json::object()), json(nullptr));
  EXPECT_FALSE(app.state().assist.speak_to_type.worker_made());
  core::assist_give_way(app, engine::SessionConfig{});  // no worker: none is made for it
  EXPECT_FALSE(app.state().assist.speak_to_type.worker_made());

  ASSERT_TRUE(keys->press(key("CommandOrControl+Alt+KeyK")));
  EXPECT_TRUE(app.state().assist.speak_to_type.worker_made());
  EXPECT_THAT(base::live_thread_names(), Contains("tavro-typing"));
  ASSERT_EQ(phases(1).back(), "loading");
  EXPECT_EQ(command("speak_to_type_view", json::object())->value("phase", ""), "loading");
  EXPECT_EQ(command("speak_to_type_act", {{"action", "cancel"}}), json(nullptr));
  ASSERT_EQ(phases(2).back(), "cancelled");
  EXPECT_EQ(command("speak_to_type_view", json::object())->value("phase", ""), "cancelled");
}

TEST_F(SpeakToType, EscapeEnterAndTabAreTakenOnlyWhileHeldAndTheirReleasesDoNothing) {
  core::App& app = make(settings::settings_default());
  EXPECT_FALSE(keys->press(key("Escape")));  // not held: the key is the other application's
  ASSERT_TRUE(keys->press(key("CommandOrControl+Alt+KeyK")));
  ASSERT_EQ(phases(1).back(), "loading");
  // The worker takes Escape with its first emission, before it sends it.
  ASSERT_TRUE(app.state().shortcuts.key_held(key("Escape")));
  EXPECT_TRUE(keys->release_key(key("Escape")));
  ASSERT_TRUE(keys->press(key("Escape")));
  ASSERT_EQ(phases(2).back(), "cancelled");
  EXPECT_THAT(keys->grabbed(), Not(Contains(key("Escape"))));
  EXPECT_TRUE(assist_shortcut_pressed(app, runs, key("Tab"), true));
  EXPECT_TRUE(assist_shortcut_pressed(app, runs, key("CommandOrControl+Alt+KeyK"), true));
  EXPECT_FALSE(assist_shortcut_pressed(app, runs, key("Control+Tab"), false));
  EXPECT_FALSE(assist_shortcut_pressed(app, runs, key("CommandOrControl+Shift+9"), false));
}

TEST_F(SpeakToType, CommandsShortcutsAndTheGiveWayRaceIntoTheWorkerAndTheStopEndsItAll) {
  settings::Settings s = settings::settings_default();
  s.speak_to_type_mode = "toggle";
  core::App& app = make(s);
  std::vector<std::thread> senders;
  for (int i = 0; i < 3; ++i) {
    senders.emplace_back([&, i] {
      for (int n = 0; n < 25; ++n) {
        if (i == 0) (void)keys->press(key("CommandOrControl+Alt+KeyK"));
        if (i == 1) {
          (void)command("speak_to_type_act", {{"action", n % 2 == 0 ? "tone" : "cancel"}});
          (void)command("speak_to_type_view", json::object());
        }
        if (i == 2) core::assist_give_way(app, engine::SessionConfig{});
      }
    });
  }
  for (auto& sender : senders) sender.join();
  core::assist_stop(app);
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-typing")));
  EXPECT_FALSE(app.state().assist.speak_to_type.worker_made());
  const std::size_t sent = t.emitter.sent().size();
  (void)keys->press(key("CommandOrControl+Alt+KeyK"));  // after the stop: dropped, no worker is made again
  EXPECT_EQ(t.emitter.sent().size(), sent);
  EXPECT_FALSE(app.state().assist.speak_to_type.worker_made());
}

}  // namespace
}  // namespace tavro::app::assist
