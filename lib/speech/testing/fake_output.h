// For the output tests: a fake playback on a manual clock, its devices, and time that moves while a call runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/testing/clock_drive.h"
#include "platform/fake/fake_playback.h"
#include "speech/play/audio_output.h"

namespace tavro::speech::testing {

using namespace std::chrono_literals;

inline platform::FakeOutputDevice fake_device(std::string id, std::string name, platform::DeviceClass cls) {
  platform::FakeOutputDevice d;
  d.id = std::move(id);
  d.name = std::move(name);
  d.device_class = cls;
  return d;
}

inline AudioChunk chunk_of(std::size_t n, std::uint32_t rate, float value = 0.5f) {
  return AudioChunk{std::vector<float>(n, value), rate};
}

// left_channel: the first channel of stereo f32 frames.
inline std::vector<float> left_channel(const std::vector<std::byte>& bytes) {
  std::vector<float> out;
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    float v;
    std::memcpy(&v, bytes.data() + at, 4);
    out.push_back(v);
  }
  return out;
}

class FakeOutputTest : public ::testing::Test {
 protected:
  OutputServices services() { return {playback, &clock}; }

  // with_time: runs `body` on a thread of its own while the clock moves on in steps of at most 10 ms
  // (base::testing::drive_until); returns the clock time that passed.
  base::Duration with_time(const std::function<void()>& body) {
    const base::SteadyTime start = clock.now();
    std::atomic<bool> done{false};
    std::thread worker([&] {
      body();
      done.store(true);
    });
    EXPECT_TRUE(base::testing::drive_until(clock, 10ms, [&] { return done.load(); }));
    worker.join();
    return clock.now() - start;
  }

  base::ManualClock clock;
  std::shared_ptr<platform::FakePlayback> playback = std::make_shared<platform::FakePlayback>(clock);
};

}  // namespace tavro::speech::testing
