// Playback on a private PulseAudio daemon with null sinks: the sinks' facts, their own formats, a render
// stream whose sound reaches the sink's monitor, and streams that fail instead of moving when their sink goes.
#include "platform/linux/pulse_playback.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/linux/pulse_test_daemon.h"

namespace tavro::platform {
namespace {

using namespace std::chrono_literals;

TEST(FormFactorClass, MapsTheServersFormFactors) {
  const std::pair<std::string_view, DeviceClass> cases[] = {
      {"headphone", DeviceClass::Personal},  {"headset", DeviceClass::Personal},
      {"handset", DeviceClass::Personal},    {"hands-free", DeviceClass::Personal},
      {"speaker", DeviceClass::Loudspeaker}, {"internal", DeviceClass::Loudspeaker},
      {"hifi", DeviceClass::Loudspeaker},    {"tv", DeviceClass::Loudspeaker},
      {"car", DeviceClass::Loudspeaker},     {"webcam", DeviceClass::Unclassified},
      {"", DeviceClass::Unclassified},       {"Headphone", DeviceClass::Unclassified},
  };
  for (const auto& [form_factor, expected] : cases) EXPECT_EQ(form_factor_class(form_factor), expected) << form_factor;
}

class PulsePlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseTestDaemon::find_program("pulseaudio")) GTEST_SKIP() << "no pulseaudio program on PATH";
    auto started = PulseTestDaemon::start({
        {.name = "phones",
         .description = "Phones",
         .format = "s16le",
         .rate = 48000,
         .channels = 2,
         .form_factor = "headphone"},
        {.name = "room",
         .description = "Room",
         .format = "float32le",
         .rate = 44100,
         .channels = 1,
         .form_factor = "speaker"},
        {.name = "wide", .description = "Wide", .format = "s24-32le", .rate = 48000, .channels = 6},
        {.name = "packed", .description = "Packed", .format = "s24le", .rate = 48000, .channels = 2},
    });
    ASSERT_TRUE(started) << started.error().message;
    daemon_.emplace(std::move(*started));
    playback_ = pulse_playback({.server = daemon_->server()});
  }

  std::optional<PulseTestDaemon> daemon_;
  std::unique_ptr<AudioPlayback> playback_;
};

TEST_F(PulsePlaybackTest, ListsSinksWithTheirDefaultPresenceAndClass) {
  auto outputs = playback_->outputs();
  ASSERT_TRUE(outputs) << outputs.error().message;
  EXPECT_THAT(*outputs, ::testing::ElementsAre(AudioDevice{"phones", "Phones"}, AudioDevice{"room", "Room"},
                                               AudioDevice{"wide", "Wide"}, AudioDevice{"packed", "Packed"}));
  ASSERT_TRUE(daemon_->pactl({"set-default-sink", "room"}));
  auto given = playback_->default_output();
  ASSERT_TRUE(given && *given);
  EXPECT_EQ(**given, (AudioDevice{"room", "Room"}));
  EXPECT_EQ(playback_->device_class("phones").value(), DeviceClass::Personal);
  EXPECT_EQ(playback_->device_class("room").value(), DeviceClass::Loudspeaker);
  EXPECT_EQ(playback_->device_class("wide").value(), DeviceClass::Unclassified);
  EXPECT_FALSE(playback_->device_class("gone"));
  EXPECT_TRUE(playback_->present("phones").value());
  EXPECT_FALSE(playback_->present("gone").value());
}

TEST_F(PulsePlaybackTest, ReportsEachSinksOwnFormat) {
  constexpr std::uint32_t kFront = kSpeakerFrontLeft | kSpeakerFrontRight;
  EXPECT_EQ(playback_->device_format("phones").value(), (DeviceFormat{DeviceEncoding::S16, "s16le", 2, 48000, kFront}));
  EXPECT_EQ(playback_->device_format("room").value(),
            (DeviceFormat{DeviceEncoding::F32, "float32le", 1, 44100, kSpeakerFrontCenter}));
  auto wide = playback_->device_format("wide").value();
  EXPECT_EQ(wide.encoding, DeviceEncoding::Other) << "24 bits in a 32-bit word sit in the low bits";
  EXPECT_EQ(wide.speakers & (kFront | kSpeakerFrontCenter), kFront | kSpeakerFrontCenter) << wide.speakers;
  EXPECT_EQ(playback_->device_format("packed").value().encoding, DeviceEncoding::S24);
  auto gone = playback_->device_format("gone");
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.error().code, 0u);
  EXPECT_FALSE(gone.error().busy);
}

TEST_F(PulsePlaybackTest, RenderStreamFillsItsBufferPlaysAndFailsWhenItsSinkGoes) {
  std::atomic<int> woken{0};
  auto format = playback_->device_format("phones").value();
  auto stream = playback_->open_render("phones", format, [&] { woken.fetch_add(1); });
  ASSERT_TRUE(stream) << stream.error().text;
  const std::uint32_t buffer = (*stream)->buffer_frames();
  EXPECT_GT(buffer, 0u);
  EXPECT_LE(buffer, 1920u) << "at most 40 ms at 48 kHz";
  auto room = (*stream)->room();
  ASSERT_TRUE(room) << room.error().text;
  EXPECT_EQ(*room, buffer) << "a new stream's buffer is free";
  std::vector<std::byte> silence(static_cast<std::size_t>(*room) * 4);
  ASSERT_TRUE((*stream)->write(silence));
  EXPECT_EQ((*stream)->room().value(), 0u);
  ASSERT_TRUE((*stream)->start());
  // The null sink plays in real time (after the blocks it made ahead while idle, up to 2 s): room comes
  // back and the stream says so.
  for (int i = 0; i < 1000 && (woken.load() == 0 || (*stream)->room().value() == 0); ++i)
    std::this_thread::sleep_for(5ms);
  EXPECT_GT(woken.load(), 0);
  EXPECT_GT((*stream)->room().value(), 0u);

  ASSERT_TRUE(daemon_->unload_sink(0));
  bool failed = false;
  for (int i = 0; i < 400 && !failed; ++i) {
    failed = !(*stream)->room();
    if (!failed) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(failed) << "the stream does not move to another sink";
}

TEST_F(PulsePlaybackTest, ConvertedStreamIsFilledAndReportsItsSinkGone) {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t filled = 0;
  std::optional<PlaybackProblem> problem;
  auto stream = playback_->open_converted("wide", 6, 48000,
                                          {.on_fill =
                                               [&](std::span<float> samples) {
                                                 std::fill(samples.begin(), samples.end(), 0.25f);
                                                 std::lock_guard lock(mutex);
                                                 filled += samples.size();
                                                 changed.notify_all();
                                               },
                                           .on_problem =
                                               [&](PlaybackProblem p) {
                                                 std::lock_guard lock(mutex);
                                                 problem = p;
                                                 changed.notify_all();
                                               }});
  ASSERT_TRUE(stream) << stream.error().text;
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return filled >= 6 * 4800; }));
    EXPECT_EQ(filled % 6, 0u) << "whole frames";
  }
  ASSERT_TRUE(daemon_->unload_sink(2));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return problem.has_value(); }));
  EXPECT_EQ(*problem, PlaybackProblem::DeviceNotAvailable);
}

}  // namespace
}  // namespace tavro::platform
