// Application sessions of a real PulseAudio daemon that the test starts: paplay streams as sessions, their
// volumes, the sound of one of them alone, and change notices.
#include "platform/linux/pulse_app_audio.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/linux/pulse_test_daemon.h"

namespace tavro::platform {
namespace {

using namespace std::chrono_literals;

// power_at: the power of `hz` in mono 48 kHz samples.
double power_at(const std::vector<float>& x, double hz) { return platform::tone_power(x, hz, 48000); }

class PulseAppAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseTestDaemon::find_program("pulseaudio")) {
      GTEST_SKIP() << "no pulseaudio program on PATH: PulseAudio tests need a PulseAudio daemon of their own";
    }
    auto started = PulseTestDaemon::start({
        {.name = "tavro_speakers", .description = "Speakers", .format = "s16le", .rate = 48000, .channels = 2},
        {.name = "tavro_idle", .description = "Idle", .format = "s16le", .rate = 48000, .channels = 2},
    });
    ASSERT_TRUE(started) << started.error().message;
    daemon_.emplace(std::move(*started));
    apps_ = pulse_app_audio({.server = daemon_->server()});
  }

  // session_of: the session of this process, waiting (real time, for the player to connect) up to 10 s.
  std::optional<SoundSession> session_of(const base::Child& player) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      if (auto all = apps_->sessions()) {
        for (auto& s : *all) {
          if (s.pid == static_cast<std::uint32_t>(player.pid())) return s;
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  base::Child play(const std::string& sink, int hz) {
    auto player = daemon_->play_tone(sink, hz, 20);
    EXPECT_TRUE(player) << player.error().message;
    return player ? std::move(*player) : base::Child();
  }

  std::optional<PulseTestDaemon> daemon_;
  std::unique_ptr<AppAudio> apps_;
};

TEST_F(PulseAppAudioTest, ListsEachPlayerWithItsProcessDeviceStateAndVolume) {
  ASSERT_TRUE(daemon_->pactl({"suspend-sink", "tavro_idle", "1"}));
  auto playing = play("tavro_speakers", 440);
  auto paused = play("tavro_idle", 440);
  auto a = session_of(playing);
  auto b = session_of(paused);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->device_id, "tavro_speakers");
  EXPECT_EQ(a->app_name, "paplay");
  EXPECT_FALSE(a->binary.empty());
  EXPECT_TRUE(a->active);
  EXPECT_FLOAT_EQ(a->volume, 1.0f);
  EXPECT_EQ(b->device_id, "tavro_idle");
  EXPECT_FALSE(b->active) << "a session on a suspended device is not playing";
  EXPECT_NE(a->id, b->id);
}

TEST_F(PulseAppAudioTest, SetsVolumesClampedAndKnowsWhenASessionIsGone) {
  auto player = play("tavro_speakers", 440);
  auto session = session_of(player);
  ASSERT_TRUE(session);
  struct Case {
    float asked;
    float read;
  };
  for (Case c : {Case{0.2f, 0.2f}, Case{1.5f, 1.0f}, Case{-0.3f, 0.0f}, Case{0.8f, 0.8f}}) {
    ASSERT_TRUE(apps_->set_volume(session->id, c.asked)) << c.asked;
    auto now = session_of(player);
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->volume, c.read, 1e-4) << "asked " << c.asked;
  }
  for (const char* id : {"999999", "x", ""}) {
    auto missing = apps_->set_volume(id, 0.5f);
    ASSERT_FALSE(missing) << id;
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound) << id;
  }
}

// Collects a session stream's samples (mono) and problems.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<float> loud;  // samples of buffers that are not silent
  std::vector<StreamProblem> problems;

  StreamCallbacks callbacks() {
    return {.on_data =
                [this](std::span<const std::byte> bytes) {
                  std::lock_guard lock(mutex);
                  std::vector<float> mono;
                  float peak = 0;
                  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                    std::int16_t l, r;
                    std::memcpy(&l, bytes.data() + i, 2);
                    std::memcpy(&r, bytes.data() + i + 2, 2);
                    mono.push_back((l + r) / 65536.0f);
                    peak = std::max(peak, std::abs(mono.back()));
                  }
                  if (peak > 0.1f) loud.insert(loud.end(), mono.begin(), mono.end());
                  changed.notify_all();
                },
            .on_problem =
                [this](const StreamProblem& problem) {
                  std::lock_guard lock(mutex);
                  problems.push_back(problem);
                  changed.notify_all();
                }};
  }

  template <class Pred>
  bool wait(Pred pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return pred(*this); });
  }
};

TEST_F(PulseAppAudioTest, RecordsTheSoundOfOneSessionAloneUntilItEnds) {
  auto low = play("tavro_speakers", 440);
  auto high = play("tavro_speakers", 1000);
  auto session = session_of(high);
  ASSERT_TRUE(session && session_of(low));
  Recorder recorder;
  auto stream = apps_->open_session_stream(session->id, {SampleFormat::I16, 2, 48000}, recorder.callbacks());
  ASSERT_TRUE(stream) << stream.error().message;
  ASSERT_TRUE(recorder.wait([](Recorder& r) { return r.loud.size() >= 9600; })) << "no sound from the session";
  {
    std::lock_guard lock(recorder.mutex);
    EXPECT_GT(power_at(recorder.loud, 1000), 100 * power_at(recorder.loud, 440)) << "the other player is not heard";
  }
  high = base::Child();  // the player ends: its session goes, and the stream with it
  EXPECT_TRUE(recorder.wait([](Recorder& r) { return !r.problems.empty() && !r.problems.back().xrun; }));
  stream->reset();

  auto missing = apps_->open_session_stream("999999", {SampleFormat::I16, 2, 48000}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

TEST_F(PulseAppAudioTest, WatchersHearSessionsComeAndTheServerGo) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<SessionChange> changes;
  auto watch = apps_->watch_sessions([&](SessionChange change) {
    std::lock_guard lock(mutex);
    changes.push_back(change);
    changed.notify_all();
  });
  ASSERT_TRUE(watch) << watch.error().message;
  auto count = [&](SessionChange which) { return std::count(changes.begin(), changes.end(), which); };
  auto player = play("tavro_speakers", 440);
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return count(SessionChange::Sessions) > 0; }));
  }
  daemon_->stop();
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return count(SessionChange::Lost) == 1; }));
  }
  watch->reset();
  auto gone = apps_->sessions();
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, ErrorKind::Unavailable);
}

}  // namespace
}  // namespace tavro::platform
