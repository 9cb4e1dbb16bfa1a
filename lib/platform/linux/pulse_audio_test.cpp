/*
 * Checks device lists, formats, recording and change events against a daemon of the tests' own
 * with two sinks. The fixture starts the daemon and points an AudioSystem at it; tests then alter
 * the daemon with pactl or play a tone into a sink. Callbacks arrive on the client library's
 * thread, so they store what they see under a mutex and notify a condition variable, on which the
 * test thread waits with a time limit. The last test uses no daemon and checks how calls fail
 * without a server.
 */
#include "platform/linux/pulse_audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/linux/pulse_test_daemon.h"

namespace tavro::platform {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PulseAudioTest : public ::testing::Test {
 protected:
  // GTEST_SKIP leaves SetUp and keeps the test body from running, so a machine without the program
  // reports skipped tests and not failures. The two sinks differ in format, rate and channel
  // count, which makes a mixed-up lookup visible.
  void SetUp() override {
    if (!PulseTestDaemon::find_program("pulseaudio")) {
      GTEST_SKIP() << "no pulseaudio program on PATH: PulseAudio tests need a PulseAudio daemon of their own";
    }
    auto started = PulseTestDaemon::start({
        {.name = "tavro_a", .description = "Tavro_A", .format = "float32le", .rate = 48000, .channels = 2},
        {.name = "tavro_b", .description = "Tavro_B", .format = "s16le", .rate = 44100, .channels = 1},
    });
    ASSERT_TRUE(started) << started.error().message;
    daemon_.emplace(std::move(*started));
    audio_ = pulse_audio_system({.server = daemon_->server()});
  }

  std::optional<PulseTestDaemon> daemon_;
  // Declared after daemon_ and so destroyed before it: the client disconnects before its daemon
  // object goes.
  std::unique_ptr<AudioSystem> audio_;
};

TEST_F(PulseAudioTest, ListsSinksAsOutputsAndKeepsMonitorsOutOfTheInputs) {
  auto outputs = audio_->devices(AudioDirection::Output);
  ASSERT_TRUE(outputs) << outputs.error().message;
  EXPECT_THAT(*outputs, ElementsAre(AudioDevice{"tavro_a", "Tavro_A"}, AudioDevice{"tavro_b", "Tavro_B"}));
  // The sinks' monitors do exist as sources here (tavro_a.monitor is used below), so an empty list
  // shows that the filter works.
  auto inputs = audio_->devices(AudioDirection::Input);
  ASSERT_TRUE(inputs) << inputs.error().message;
  EXPECT_THAT(*inputs, IsEmpty()) << "the null sinks' monitors are no microphones";

  // default_device asks the server anew at each call, so the checks below see these changes
  // without a watch.
  ASSERT_TRUE(daemon_->pactl({"set-default-sink", "tavro_b"}));
  ASSERT_TRUE(daemon_->pactl({"set-default-source", "tavro_a.monitor"}));
  EXPECT_EQ(audio_->default_device(AudioDirection::Output).value(), (AudioDevice{"tavro_b", "Tavro_B"}));
  auto mic = audio_->default_device(AudioDirection::Input).value();
  ASSERT_TRUE(mic);
  EXPECT_EQ(mic->id, "tavro_a.monitor") << "a monitor may still be the default input";
}

TEST_F(PulseAudioTest, ReportsTheDevicesOwnFormat) {
  EXPECT_EQ(audio_->default_format(AudioDirection::Output, "tavro_a").value(),
            (StreamFormat{SampleFormat::F32, 2, 48000}));
  EXPECT_EQ(audio_->default_format(AudioDirection::Output, "tavro_b").value(),
            (StreamFormat{SampleFormat::I16, 1, 44100}));
  // A monitor carries its sink's format, so tavro_b's values are expected again, this time through
  // the source lookup.
  EXPECT_EQ(audio_->default_format(AudioDirection::Input, "tavro_b.monitor").value(),
            (StreamFormat{SampleFormat::I16, 1, 44100}));
  // The server answers but does not know the name, which has to be told apart from Unavailable,
  // the error for a server that cannot be reached.
  auto missing = audio_->default_format(AudioDirection::Output, "no_such_sink");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

// Collects what a stream or a watch reports, for the test thread to wait on.
struct Inbox {
  // Guards the fields below, which callbacks write on the loop thread while the test thread reads
  // them.
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t bytes = 0;
  float peak = 0;
  std::vector<StreamProblem> problems;
  std::vector<AudioChange> changes;

  template <class Pred>
  bool wait(Pred pred) {
    // The predicate runs under the mutex, and wait_for returns its last value, so a report that
    // does not come gives false after 10 seconds instead of a hang.
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return pred(*this); });
  }
};

TEST_F(PulseAudioTest, RecordsWhatAnOutputPlaysAndFailsWhenTheDeviceGoes) {
  // Declared before the stream whose callbacks refer to it, so it outlives them even when an
  // ASSERT returns early.
  Inbox inbox;
  auto format = audio_->default_format(AudioDirection::Output, "tavro_a").value();
  auto stream = audio_->open_stream(AudioDirection::Output, "tavro_a", format,
                                    {.on_data =
                                         [&](std::span<const std::byte> bytes) {
                                           std::lock_guard lock(inbox.mutex);
                                           inbox.bytes += bytes.size();
                                           // The samples are F32, four bytes each. The bound skips
                                           // a trailing partial sample, and memcpy reads a float
                                           // out of raw bytes whatever their alignment.
                                           for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                                             float v;
                                             std::memcpy(&v, bytes.data() + i, 4);
                                             inbox.peak = std::max(inbox.peak, std::abs(v));
                                           }
                                           inbox.changed.notify_all();
                                         },
                                     .on_problem =
                                         [&](const StreamProblem& problem) {
                                           std::lock_guard lock(inbox.mutex);
                                           inbox.problems.push_back(problem);
                                           inbox.changed.notify_all();
                                         }});
  ASSERT_TRUE(stream) << stream.error().message;
  auto player = daemon_->play_tone("tavro_a", 1000, 2);
  ASSERT_TRUE(player) << player.error().message;
  EXPECT_TRUE(inbox.wait([](Inbox& i) { return i.peak > 0.2f; })) << "the tone reaches the monitor";

  // Unloading by module name removes both null sinks, and the recorded monitor goes with its sink.
  ASSERT_TRUE(daemon_->pactl({"unload-module", "module-null-sink"}));
  ASSERT_TRUE(inbox.wait([](Inbox& i) {
    // Overruns arrive as problems too and do not mean a lost device, so those with xrun set are
    // passed over.
    return std::any_of(i.problems.begin(), i.problems.end(), [](const auto& p) { return !p.xrun; });
  })) << "a stream does not move to another device";
  // Resets the unique_ptr inside the Result, which destroys the stream. This has to come before
  // inbox.mutex is taken: the destructor needs the main loop lock, and a callback holding that
  // lock could be waiting for the mutex.
  stream->reset();
  std::lock_guard lock(inbox.mutex);
  EXPECT_FALSE(inbox.problems.back().text.empty());
}

// An output with nothing playing gives digital silence: after two seconds of it the stream reads long buffers (a
// wake-up every 128 ms), and the first sound brings the short ones back (64 ms: the end of a sentence is read soon).
TEST_F(PulseAudioTest, ReadsLongBuffersInDigitalSilenceAndShortOnesOnceThereIsSound) {
  struct Buffers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::size_t, bool>> seen;  // bytes, and whether any sample was loud
  } buffers;
  auto format = audio_->default_format(AudioDirection::Output, "tavro_a").value();
  auto stream =
      audio_->open_stream(AudioDirection::Output, "tavro_a", format, {.on_data = [&](std::span<const std::byte> bytes) {
                            bool loud = false;
                            for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                              float v;
                              std::memcpy(&v, bytes.data() + i, 4);
                              loud = loud || std::abs(v) > 0.2f;
                            }
                            std::lock_guard lock(buffers.mutex);
                            buffers.seen.emplace_back(bytes.size(), loud);
                            buffers.changed.notify_all();
                          }});
  ASSERT_TRUE(stream) << stream.error().message;
  // 48 frames per ms, 2 channels, 4 bytes per sample: 384 bytes. A buffer of 128 ms is 49152 bytes
  // and one of 64 ms is 24576, on either side of the limits used below, 38400 and 30720.
  constexpr std::size_t kBytesPerMs = 48 * 2 * 4;
  // The 15 seconds have to cover the two seconds of silence that pass before buffers grow.
  auto wait_for = [&](auto pred) {
    std::unique_lock lock(buffers.mutex);
    return buffers.changed.wait_for(lock, 15s, [&] { return pred(buffers.seen); });
  };
  // While the loud buffer is the newest, loud_at + 1 equals seen.size() and the range is empty;
  // min keeps the start iterator from passing the end.
  auto since = [](const auto& seen, std::size_t from, auto pred) {
    return std::any_of(seen.begin() + static_cast<std::ptrdiff_t>(std::min(from, seen.size())), seen.end(), pred);
  };
  ASSERT_TRUE(wait_for([&](const auto& seen) {
    return since(seen, 0, [&](const auto& b) { return b.first >= 100 * kBytesPerMs; });
  })) << "a buffer of more than 100 ms after the silence";
  std::size_t played_from = 0;
  {
    // The callback keeps appending, so the size is read under the mutex. Buffers below this index
    // came before the tone and are not searched for it.
    std::lock_guard lock(buffers.mutex);
    played_from = buffers.seen.size();
  }
  auto player = daemon_->play_tone("tavro_a", 1000, 3);
  ASSERT_TRUE(player) << player.error().message;
  std::size_t loud_at = 0;
  ASSERT_TRUE(wait_for([&](const auto& seen) {
    for (std::size_t i = played_from; i < seen.size(); ++i) {
      if (seen[i].second) {
        // The predicate also hands out the index of the first loud buffer, from which the next
        // check starts.
        loud_at = i;
        return true;
      }
    }
    return false;
  })) << "the tone reaches the monitor";
  // Starts after the first loud buffer, which may still be a long one: the shorter length is asked
  // for once that buffer has been delivered.
  EXPECT_TRUE(wait_for([&](const auto& seen) {
    return since(seen, loud_at + 1, [&](const auto& b) { return b.second && b.first <= 80 * kBytesPerMs; });
  })) << "short buffers while the tone plays";
}

TEST_F(PulseAudioTest, WatchersHearOfDefaultAndDeviceChanges) {
  Inbox inbox;
  auto watch = audio_->watch([&](AudioChange change) {
    std::lock_guard lock(inbox.mutex);
    inbox.changes.push_back(change);
    inbox.changed.notify_all();
  });
  ASSERT_TRUE(watch) << watch.error().message;
  ASSERT_TRUE(daemon_->pactl({"set-default-sink", "tavro_b"}));
  // Tests for at least one report and not an exact list, since one command can raise several
  // events.
  EXPECT_TRUE(
      inbox.wait([](Inbox& i) { return std::count(i.changes.begin(), i.changes.end(), AudioChange::Defaults) > 0; }));
  ASSERT_TRUE(daemon_->pactl({"load-module", "module-null-sink", "sink_name=tavro_c"}));
  EXPECT_TRUE(
      inbox.wait([](Inbox& i) { return std::count(i.changes.begin(), i.changes.end(), AudioChange::Devices) > 0; }));
  // Removes the watch under the main loop lock, after which the callback no longer writes to
  // inbox.
  watch->reset();
}

// A plain TEST without the fixture, so it runs on machines that lack the pulseaudio program as
// well.
TEST(PulseAudioWithoutServer, FailsEachCallAndTriesAgain) {
  auto audio = pulse_audio_system({.server = "unix:/nonexistent-tavro-folder/native"});
  // The second pass shows that a failed attempt does not spoil the next: Core::connect drops the
  // failed context and builds a new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto devices = audio->devices(AudioDirection::Input);
    ASSERT_FALSE(devices);
    EXPECT_EQ(devices.error().kind, ErrorKind::Unavailable);
    EXPECT_FALSE(devices.error().message.empty());
  }
  // Tests the outer Result, so this expects an error and not the empty optional of a server
  // without a default.
  EXPECT_FALSE(audio->default_device(AudioDirection::Output));
}

}  // namespace
}  // namespace tavro::platform
