// The capture's supervising loop following one application through a scripted AppSound.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/internal/capture_test_support.h"

namespace tavro::audio::testing {
namespace {

using ::testing::ElementsAre;

class LoopAppTest : public CaptureFixture {
 protected:
  static CaptureConfig player() { return {.app = " player.exe ", .pc_sound = true}; }
  static FoundApp instance(std::uint32_t pid) { return {"Player", {pid}, pid}; }

  std::vector<std::uint32_t> opened_pids() const {
    std::vector<std::uint32_t> pids;
    for (const auto& open : app_sound->opens()) pids.push_back(open.pid);
    return pids;
  }
};

TEST_F(LoopAppTest, WaitsWithThePcSoundUntilTheAppRunsAndAgainAfterItCloses) {
  auto capture = start(player(), /*with_app_sound=*/true);
  EXPECT_EQ(next_status(capture), app_capture(false, "player"));
  EXPECT_EQ(next_status(capture), opened("Speakers", 48000, 2));

  app_sound->set_running(instance(42));
  pass(2000ms);
  EXPECT_EQ(next_status(capture), text("the app runs again"));
  EXPECT_EQ(next_status(capture), app_capture(true, "Player"));
  EXPECT_EQ(next_status(capture), opened("Player", 48000, 2));
  ASSERT_EQ(app_sound->opens().size(), 1u);
  EXPECT_EQ(app_sound->opens()[0].mode, LoopbackMode::Include);
  EXPECT_EQ(app_sound->opens()[0].pid, 42u);

  // It exits; a new instance then starts without sound at first.
  app_sound->set_running(std::nullopt);
  app_sound->end_source();
  EXPECT_EQ(next_status(capture), text("the app closed"));
  EXPECT_EQ(next_status(capture), app_capture(false, "player"));
  EXPECT_EQ(next_status(capture), opened("Speakers", 48000, 2));
  app_sound->set_running(instance(43), /*has_session=*/false);
  pass(4000ms);
  EXPECT_EQ(capture.status.try_recv().error(), base::RecvError::Empty) << "after a close, only a session counts";
  EXPECT_TRUE(app_sound->find_requires().back());

  app_sound->set_running(instance(43), /*has_session=*/true);
  pass(2000ms);
  EXPECT_EQ(next_status(capture), text("the app runs again"));
  EXPECT_EQ(next_status(capture), app_capture(true, "Player"));
  EXPECT_EQ(next_status(capture), opened("Player", 48000, 2));
  EXPECT_THAT(opened_pids(), ElementsAre(42u, 43u));
}

TEST_F(LoopAppTest, ReopensWhenTheAppMoves) {
  app_sound->set_running(instance(42));
  auto capture = start(player(), true);
  EXPECT_EQ(next_status(capture), opened("Player", 48000, 2)) << "capturing from the start: no AppCapture";
  app_sound->set_running(instance(44));
  app_sound->set_moved(true);
  pass(2000ms);
  EXPECT_EQ(next_status(capture), text("the app moved"));
  EXPECT_EQ(next_status(capture), opened("Player", 48000, 2));
  EXPECT_THAT(opened_pids(), ElementsAre(42u, 44u));
}

TEST_F(LoopAppTest, ALoopbackThatFailsFallsBackSilentlyAndIsNotRetriedForThatProcess) {
  app_sound->fail_loopback_of(42);
  app_sound->set_running(instance(42));
  auto capture = start(player(), true);
  EXPECT_EQ(next_status(capture), app_capture(false, "Player"));
  EXPECT_EQ(next_status(capture), opened("Speakers", 48000, 2));
  pass(4000ms);
  EXPECT_EQ(capture.status.try_recv().error(), base::RecvError::Empty);

  app_sound->set_running(instance(43));  // a new process of the application
  pass(2000ms);
  EXPECT_EQ(next_status(capture), text("the app runs again"));
  EXPECT_EQ(next_status(capture), app_capture(true, "Player"));
  EXPECT_EQ(next_status(capture), opened("Player", 48000, 2));
  EXPECT_THAT(opened_pids(), ElementsAre(42u, 43u));
}

TEST_F(LoopAppTest, WithoutAppSoundOrWithoutPcSoundTheAppIsNotFollowed) {
  auto pc = start(player());
  EXPECT_EQ(next_status(pc), app_capture(false, "player"));
  EXPECT_EQ(next_status(pc), opened("Speakers", 48000, 2));
  pass(4000ms);
  EXPECT_EQ(pc.status.try_recv().error(), base::RecvError::Empty);

  app_sound->set_running(instance(42));
  auto mic = start({.app = "player.exe"}, true);
  EXPECT_EQ(next_status(mic), opened("Mic", 16000, 1)) << "an application needs pc_sound";
  EXPECT_TRUE(app_sound->opens().empty());
}

TEST(ProcessLoopbackSupported, ProbesOncePerAppSound) {
  EXPECT_FALSE(process_loopback_supported(nullptr));
  FakeAppSound sound;
  std::vector<std::thread> callers;
  std::atomic<int> yes{0};
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&] { yes += process_loopback_supported(&sound) ? 1 : 0; });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(yes.load(), 8);
  EXPECT_EQ(sound.probes(), 1);
  EXPECT_THAT(sound.probe_threads(), ElementsAre("tavro-audio-apps"));

  FakeAppSound refusing;
  refusing.set_probe(false);
  EXPECT_FALSE(process_loopback_supported(&refusing));
  EXPECT_FALSE(process_loopback_supported(&refusing));
  EXPECT_EQ(refusing.probes(), 1);
}

}  // namespace
}  // namespace tavro::audio::testing
