// The ducking journal on a private PulseAudio daemon: a run that lowered another application's stream and
// was killed leaves "ducked.json" beside the settings file, and the next start puts the stream's volume back.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "base/child.h"
#include "base/testing/eventually.h"
#include "core/app.h"
#include "core/ducking/ducking.h"
#include "core/testing/test_app.h"
#include "duck/volume_thread.h"
#include "platform/linux/pulse_app_audio.h"
#include "platform/linux/pulse_test_daemon.h"
#include "platform/process_watch.h"
#include "test_paths.h"

namespace tavro::app::engine_host {
namespace {

using base::testing::eventually;
using platform::PulseTestDaemon;

TEST(DuckingJournalPulse, AStartPutsBackAStreamAKilledRunLeftLowered) {
  if (!PulseTestDaemon::find_program("pulseaudio")) GTEST_SKIP() << "no pulseaudio program on PATH";
  auto daemon = PulseTestDaemon::start({{.name = "speakers", .description = "Speakers", .rate = 48000}});
  ASSERT_TRUE(daemon) << daemon.error().message;
  std::shared_ptr<platform::AppAudio> apps = platform::pulse_app_audio({.server = daemon->server()});
  auto film = daemon->play_tone("speakers", 440, 120);
  ASSERT_TRUE(film) << film.error().message;
  const auto volume_of_film = [&]() -> float {
    if (auto all = apps->sessions()) {
      for (const auto& s : *all) {
        if (s.pid == static_cast<std::uint32_t>(film->pid())) return s.volume;
      }
    }
    return -1.0f;
  };
  ASSERT_TRUE(eventually([&] { return volume_of_film() >= 0.99f; }, std::chrono::seconds(30)));

  app::core::testing::TestApp t;
  // Without the process table only this test counts as the program: the tone's player stands for another
  // application.
  t.duck_volumes = [server = daemon->server()]() -> Result<std::shared_ptr<duck::SessionVolumes>> {
    auto volumes = duck::volume_thread_start(
        {.apps = platform::pulse_app_audio({.server = server}), .processes = nullptr, .own_pid = platform::own_pid()});
    if (!volumes) return std::unexpected(volumes.error());
    return std::shared_ptr<duck::SessionVolumes>(std::move(*volumes));
  };
  app::core::App& app = t.make_with({});
  const std::filesystem::path journal = *app::core::ducking_journal(app);
  std::filesystem::create_directories(journal.parent_path());

  base::ChildOptions run{.program = TAVRO_DUCK_HELPER, .args = {daemon->server(), journal.string()}};
  run.stdout_mode = base::Stdio::Null;
  auto killed = base::start_child(run);
  ASSERT_TRUE(killed) << killed.error().message;
  ASSERT_TRUE(eventually([&] { return std::abs(volume_of_film() - 0.2f) < 0.01f; }, std::chrono::seconds(30)))
      << "the run lowers the film";
  ASSERT_TRUE(killed->kill());
  ASSERT_TRUE(killed->wait());
  ASSERT_TRUE(std::filesystem::exists(journal)) << "the killed run leaves its journal";
  EXPECT_NEAR(volume_of_film(), 0.2f, 0.01f) << "nothing put the film back";

  app::core::ducking_journal_check(app);  // the next start
  EXPECT_TRUE(eventually([&] { return std::abs(volume_of_film() - 1.0f) < 0.01f; }, std::chrono::seconds(30)))
      << "the start puts the film back";
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(journal); }, std::chrono::seconds(30)));
  EXPECT_NE(app::core::ducker_existing(app), nullptr);
}

}  // namespace
}  // namespace tavro::app::engine_host
