// The program's watcher over a real PulseAudio input: a spoken sentence played into a null sink, whose monitor
// is the default microphone, is heard as speech.
#include <stdlib.h>

#include <chrono>

#include <gtest/gtest.h>

#include "base/child.h"
#include "base/testing/temp_folder.h"
#include "core/testing/test_app.h"
#include "engine_host/listening/host_services.h"
#include "platform/linux/pulse_test_daemon.h"

namespace tavro::app::engine_host {
namespace {

using namespace std::chrono_literals;
using platform::PulseTestDaemon;

TEST(ProgramWatcher, HearsASentenceOnTheMicrophone) {
  if (!PulseTestDaemon::missing_programs().empty() || !PulseTestDaemon::find_program("espeak-ng")) {
    GTEST_SKIP() << "needs pulseaudio, pactl, paplay, sox and espeak-ng";
  }
  auto daemon = PulseTestDaemon::start({{.name = "tavro_room", .description = "Tavro_Room"}});
  ASSERT_TRUE(daemon) << daemon.error().message;
  ASSERT_TRUE(daemon->pactl({"set-default-source", "tavro_room.monitor"}));
  base::testing::TempFolder folder{"tavro-watch"};
  const auto wav = folder.path() / "sentence.wav";
  {
    base::ChildOptions speak;
    speak.program = "espeak-ng";
    speak.args = {"-w", wav.string(),
                  "Good morning everyone, and thank you for joining the meeting today. Let us begin with the first "
                  "topic on our agenda, which is the plan for the next quarter."};
    auto spoken = base::start_child(speak);
    ASSERT_TRUE(spoken) << spoken.error().message;
    auto status = spoken->wait_for(20s);
    ASSERT_TRUE(status && *status && (*status)->success());
  }

  ::setenv("PULSE_SERVER", daemon->server().c_str(), 1);
  app::core::testing::TestApp t;
  app::core::App& app = t.make_with(settings::settings_default());
  // The audio system connects when the watcher first opens its input, on the watcher's thread.
  struct ServerUnset {
    ~ServerUnset() { ::unsetenv("PULSE_SERVER"); }
  } unset_at_end;
  auto watch = program_watch_spawn(app, engine::AudioSource{}, engine::watch_segmenter_config(1), 0);
  ASSERT_TRUE(watch) << watch.error().message;

  auto first = watch->reports.recv_for(10s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, engine::WatchReportKind::InputStarted) << first->text;

  base::ChildOptions play;
  play.program = "paplay";
  play.args = {"--server=" + daemon->server(), "--device=tavro_room", wav.string()};
  auto player = base::start_child(play);
  ASSERT_TRUE(player) << player.error().message;
  bool heard = false;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!heard && std::chrono::steady_clock::now() < deadline) {
    auto report = watch->reports.recv_for(1s);
    if (report) heard = report->kind == engine::WatchReportKind::SpeechStarted;
  }
  EXPECT_TRUE(heard) << "the sentence was not heard as speech";
  EXPECT_EQ(engine::watch_state(*watch), 1);
}

}  // namespace
}  // namespace tavro::app::engine_host
