/*
 * Scripts a microphone and a speaker device on a manual clock and checks what a recorder and a
 * watch collect. The first test follows one stream along a single timeline, so each step starts at
 * the clock time where the previous one ended. The second goes through defaults, change notices,
 * device removal and a failing system. Callbacks run inside play() and the other scripting calls,
 * so results are checked right after them without waiting.
 */
#include "platform/fake/fake_audio.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::platform {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

struct Recorded {
  std::vector<std::vector<std::byte>> buffers;
  std::vector<base::SteadyTime> at;
  std::vector<StreamProblem> problems;
};

// Both callbacks keep references, so `r` and `clock` must outlive the stream; the tests declare
// the record before the stream, which is therefore destroyed first. The bytes are copied because
// the span only views them.
StreamCallbacks recorder(Recorded& r, base::Clock& clock) {
  return {.on_data =
              [&r, &clock](std::span<const std::byte> bytes) {
                r.buffers.emplace_back(bytes.begin(), bytes.end());
                r.at.push_back(clock.now());
              },
          .on_problem = [&r](const StreamProblem& problem) { r.problems.push_back(problem); }};
}

class FakeAudioTest : public ::testing::Test {
 protected:
  FakeAudioTest() : audio(clock) {
    // 160 frames at 16000 Hz make one buffer every 10 ms, the step behind the times in the first
    // test.
    audio.set_devices(AudioDirection::Input,
                      {{.id = "mic",
                        .name = "Mic",
                        .format = {SampleFormat::I16, 1, 16000},
                        .buffer_frames = 160,
                        .signal = [](std::uint64_t frame, std::uint16_t) { return frame % 2 ? 0.5 : -0.5; }}});
    audio.set_devices(AudioDirection::Output, {{.id = "spk", .name = "Speakers"}});
  }

  // Must stay before `audio`, which is constructed from it: members are built in this order and
  // destroyed in reverse.
  base::ManualClock clock;
  FakeAudioSystem audio;
};

TEST_F(FakeAudioTest, DeliversEachBufferWhenItsTimeComes) {
  Recorded r;
  const auto start = clock.now();
  auto stream = audio.open_stream(AudioDirection::Input, "mic", {SampleFormat::I16, 1, 16000}, recorder(r, clock));
  ASSERT_TRUE(stream);
  audio.play(35ms);
  ASSERT_EQ(r.buffers.size(), 3u);
  EXPECT_THAT(r.at, ElementsAre(start + 10ms, start + 20ms, start + 30ms));
  ASSERT_EQ(r.buffers[0].size(), 320u);
  std::int16_t first, second;
  std::memcpy(&first, r.buffers[0].data(), 2);
  std::memcpy(&second, r.buffers[0].data() + 2, 2);
  EXPECT_EQ(first, -16384);  // round(-0.5 * 32767)
  // Frame 1 is odd and carries 0.5: 0.5 * 32767 = 16383.5, which rounds away from zero.
  EXPECT_EQ(second, 16384);

  audio.stall("mic", true);
  // Moves the clock from 35 to 55 ms, so the buffers due at 40 and 50 ms are lost.
  audio.play(20ms);
  EXPECT_EQ(r.buffers.size(), 3u) << "a stalled device delivers nothing";
  audio.stall("mic", false);
  audio.burst("mic", 2);
  audio.play(5ms);
  EXPECT_EQ(r.buffers.size(), 6u) << "two at once, then the one due at 60 ms";
  EXPECT_EQ(r.at.back(), start + 60ms);

  // An xrun leaves the stream running, which is why the failure after it is reported as a second
  // problem.
  audio.xrun("mic");
  audio.fail_stream("mic", "device error");
  audio.play(30ms);
  EXPECT_EQ(r.buffers.size(), 6u) << "a failed stream stops";
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_TRUE(r.problems[0].xrun);
  EXPECT_EQ(r.problems[1].text, "device error");
  EXPECT_EQ(audio.running_count(), 0u);
}

TEST_F(FakeAudioTest, AnswersDevicesDefaultsAndChanges) {
  std::vector<AudioChange> changes;
  auto watch = audio.watch([&](AudioChange change) { changes.push_back(change); });
  ASSERT_TRUE(watch);
  EXPECT_EQ(audio.default_device(AudioDirection::Input).value(), std::nullopt);
  audio.set_default(AudioDirection::Input, "spk");
  EXPECT_EQ(audio.default_device(AudioDirection::Input).value(), (AudioDevice{"spk", "Speakers"}))
      << "an output's loopback may be the default input";
  EXPECT_EQ(audio.default_format(AudioDirection::Output, "spk").value(), (StreamFormat{SampleFormat::F32, 2, 48000}));

  Recorded r;
  auto stream = audio.open_stream(AudioDirection::Input, "mic", {SampleFormat::I16, 1, 16000}, recorder(r, clock));
  ASSERT_TRUE(stream);
  audio.set_devices(AudioDirection::Input, {});
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].text, "the device was removed");
  // The fixture's set_devices calls ran before the watch existed, so they leave no notices here.
  EXPECT_THAT(changes, ElementsAre(AudioChange::Defaults, AudioChange::Devices));
  watch->reset();
  audio.set_default(AudioDirection::Input, std::nullopt);
  EXPECT_EQ(changes.size(), 2u) << "no notice after the watch is gone";

  const Error down{ErrorKind::Unavailable, "Connection refused"};
  audio.fail_all(down);
  EXPECT_EQ(audio.devices(AudioDirection::Output).error(), down);
  EXPECT_EQ(audio.open_stream(AudioDirection::Output, "spk", {}, {}).error(), down);
  // The refused call counts as an attempt too, but not as an opened stream.
  EXPECT_EQ(audio.open_attempts().size(), 2u);
  EXPECT_EQ(audio.opened_count(), 1u);
}

}  // namespace
}  // namespace tavro::platform
