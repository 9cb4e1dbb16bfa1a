// The device rules of an output on the fake playback: following the default, keeping speech on a personal
// device, holding it back when that device is lost, and waits that end.
#include "speech/play/audio_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "speech/testing/fake_output.h"

namespace tavro::speech {
namespace {

using namespace std::chrono_literals;
using platform::DeviceClass;
using testing::chunk_of;
using testing::fake_device;

// Each test starts with the personal device hp as the default and the loudspeaker spk beside it. A
// test that passes `notice` to open() shares it with the output, so it can read what the output
// reports and play the user by setting allow.
class AudioOutputTest : public testing::FakeOutputTest {
 protected:
  void SetUp() override {
    playback->set_devices({phones(), speakers()});
    playback->set_default("hp");
  }

  static platform::FakeOutputDevice phones() { return fake_device("hp", "Headphones", DeviceClass::Personal); }
  static platform::FakeOutputDevice speakers() { return fake_device("spk", "Speakers", DeviceClass::Loudspeaker); }

  // A failed open is recorded and gives null instead of ending the test, because gtest's ASSERT
  // macros cannot be used in a function that returns a value. Callers therefore check the pointer
  // before they dereference it.
  std::shared_ptr<AudioOutput> open(std::optional<std::string_view> name, std::shared_ptr<OutputNotice> notice) {
    auto output = output_open(services(), name, std::move(notice));
    EXPECT_TRUE(output) << output.error().display();
    return output ? *output : nullptr;
  }

  // Copies the text under the notice lock. The mutex is not recursive, so a caller that already
  // holds it must read the field itself.
  std::optional<std::string> pending() {
    std::lock_guard lock(notice->mutex);
    return notice->pending;
  }

  std::shared_ptr<OutputNotice> notice = std::make_shared<OutputNotice>();
};

TEST_F(AudioOutputTest, SpeechStaysOnThePersonalDeviceAndWaitsForLeaveWhenItIsLost) {
  auto output = open(std::nullopt, notice);
  ASSERT_TRUE(output);
  // hp is still plugged in here: a new default alone neither moves personal speech nor stops it,
  // so the chunk is still accepted.
  playback->set_default("spk");
  EXPECT_TRUE(output_play(*output, chunk_of(480, 48000)));
  EXPECT_EQ(playback->opened_renders("spk"), 0u) << "a loudspeaker default does not take personal speech";

  playback->unplug("hp");
  // With hp gone and spk the default, the check would have to move from a personal device to a
  // loudspeaker. It refuses the chunk and names spk in the notice; the repeated call below shows
  // that the hold lasts over further checks.
  EXPECT_FALSE(output_play(*output, chunk_of(480, 48000)));
  EXPECT_EQ(pending(), "Speakers");
  EXPECT_FALSE(output_play(*output, chunk_of(480, 48000)));
  EXPECT_EQ(playback->opened_renders("spk"), 0u);

  {
    // The lock must be released before the next play: that call takes the output lock and then the
    // notice lock, so keeping the notice locked here would deadlock this thread.
    std::lock_guard lock(notice->mutex);
    notice->allow = true;
  }
  EXPECT_TRUE(output_play(*output, chunk_of(480, 48000)));
  EXPECT_EQ(playback->opened_renders("spk"), 1u);
  // The move uses up the permission, so a later loss has to be allowed anew. The fields are read
  // directly because pending() would lock the same mutex a second time.
  std::lock_guard lock(notice->mutex);
  EXPECT_FALSE(notice->pending);
  EXPECT_FALSE(notice->allow);
}

TEST_F(AudioOutputTest, TheLostDeviceBackOrAPersonalDefaultEndsTheHold) {
  auto output = open(std::nullopt, notice);
  ASSERT_TRUE(output);
  playback->set_default("spk");
  playback->unplug("hp");
  ASSERT_FALSE(output_play(*output, chunk_of(480, 48000)));
  ASSERT_TRUE(pending());

  // The test leaves the default at spk and allow at false, so it is the return of hp that ends the
  // hold. The two renders counted for hp are the first open and this one.
  playback->set_devices({phones(), speakers()});
  EXPECT_TRUE(output_play(*output, chunk_of(480, 48000)));
  EXPECT_EQ(playback->opened_renders("hp"), 2u) << "the device that came back is opened again";
  EXPECT_FALSE(pending());

  playback->unplug("hp");
  ASSERT_FALSE(output_play(*output, chunk_of(480, 48000)));
  // hp stays out of this list, so the second hold has to end through the new personal default.
  playback->set_devices({speakers(), fake_device("hs", "Headset", DeviceClass::Personal)});
  playback->set_default("hs");
  EXPECT_TRUE(output_play(*output, chunk_of(480, 48000)));
  EXPECT_EQ(playback->opened_renders("hs"), 1u) << "a personal default takes the speech at once";
  EXPECT_FALSE(pending());
}

TEST_F(AudioOutputTest, WhichDefaultChangesMoveTheSpeech) {
  struct Case {
    std::string_view what;
    std::string opened_on;
    bool with_notice;
    platform::FakeOutputDevice next_default;
    bool moves;
  };
  const Case cases[] = {
      {"without a notice, any new default", "hp", false, speakers(), true},
      {"a personal device keeps its speech", "hp", true, speakers(), false},
      {"an unclassified default does not take it either", "hp", true,
       fake_device("tv", "Dock", DeviceClass::Unclassified), false},
      {"a personal default does", "hp", true, fake_device("hs", "Headset", DeviceClass::Personal), true},
      {"speech on a loudspeaker follows", "spk", true, fake_device("tv", "Dock", DeviceClass::Unclassified), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    playback->set_devices({phones(), speakers(), c.next_default});
    playback->set_default(c.opened_on);
    // A new notice for each case keeps a hold or a permission from reaching the next one; a null
    // notice switches the personal-device rule off.
    auto output = open(std::nullopt, c.with_notice ? std::make_shared<OutputNotice>() : nullptr);
    ASSERT_TRUE(output);
    // The render counts run on across the cases, so each case compares with its own start. The
    // first case moves to spk and opens it once; the second then expects the count to stay at 1,
    // not at 0.
    const auto before = playback->opened_renders(c.next_default.id);
    playback->set_default(c.next_default.id);
    // The play succeeds whether or not the speech moves: the old device is still there, so staying
    // on it is not a hold.
    EXPECT_TRUE(output_play(*output, chunk_of(10, 48000)));
    EXPECT_EQ(playback->opened_renders(c.next_default.id), before + (c.moves ? 1 : 0));
  }
}

TEST_F(AudioOutputTest, ANamedDeviceIgnoresTheDefaultAndIsOpenedAgainWhenBack) {
  // The lower-case name matches "Speakers". A notice is passed on purpose, to show that a named
  // output leaves it untouched when its device is lost.
  auto output = open("speakers", notice);
  ASSERT_TRUE(output);
  playback->set_default("hp");
  EXPECT_TRUE(output_play(*output, chunk_of(10, 48000)));
  EXPECT_EQ(playback->opened_renders("hp"), 0u);
  playback->unplug("spk");
  EXPECT_FALSE(output_play(*output, chunk_of(10, 48000)));
  EXPECT_FALSE(pending()) << "a named device holds nothing back: it is simply gone";
  playback->set_devices({phones(), speakers()});
  EXPECT_TRUE(output_play(*output, chunk_of(10, 48000)));
  EXPECT_EQ(playback->opened_renders("spk"), 2u);
}

TEST_F(AudioOutputTest, ChunksAreBroughtToTheDeviceRate) {
  auto output = open("headphones", nullptr);
  ASSERT_TRUE(output);
  EXPECT_TRUE(output_play(*output, chunk_of(0, 24000)));
  EXPECT_FALSE(output_play(*output, chunk_of(480, 0))) << "samples without a rate are not queued";
  EXPECT_TRUE(output_play(*output, chunk_of(0, 0))) << "an empty chunk needs no rate";
  // The ramp runs from 0.001 to 0.3 without a zero and with no value repeated, so its start can be
  // found in the output and a lost or altered sample shows. The copy in `sent` is needed because
  // the chunk is moved away.
  AudioChunk ramp;
  ramp.rate = 48000;
  for (int i = 0; i < 300; ++i) ramp.samples.push_back(0.001f * static_cast<float>(i + 1));
  const std::vector<float> sent = ramp.samples;
  ASSERT_TRUE(output_play(*output, std::move(ramp)));
  ASSERT_TRUE(output_play(*output, chunk_of(500, 24000, 0.75f)));
  with_time([&] { output_wait(*output); });

  // The device may have played silence before the first chunk arrived, so the comparison starts at
  // the first sample that is not zero.
  const std::vector<float> heard = testing::left_channel(playback->written("hp"));
  auto first = std::find_if(heard.begin(), heard.end(), [](float v) { return v != 0.0f; });
  ASSERT_NE(first, heard.end());
  ASSERT_GE(static_cast<std::size_t>(heard.end() - first), sent.size() + 1000);
  EXPECT_EQ(std::vector<float>(first, first + static_cast<std::ptrdiff_t>(sent.size())), sent)
      << "a chunk at the device's rate is queued sample for sample";
  // The ramp ends at 0.3, so 0.75 can come from the second chunk alone: 500 samples at 24 kHz
  // become 1000 at 48 kHz. The exact comparison also requires a constant signal to stay constant
  // up to both ends of the chunk.
  const auto doubled = std::count(first, heard.end(), 0.75f);
  EXPECT_EQ(doubled, 1000) << "24 kHz on a 48 kHz device: twice the samples";
}

TEST_F(AudioOutputTest, WaitReturnsAtOnceWhenEmptyAndAfterOneTimeoutWhenTheDeviceIsGone) {
  auto output = open("headphones", nullptr);
  ASSERT_TRUE(output);
  output_wait(*output);  // nothing queued: no time needed

  // One second of sound is queued, far more than the 200 ms allowed below. The wait must therefore
  // end because a check, made every 100 ms, finds the device gone, not because the queue drains.
  ASSERT_TRUE(output_play(*output, chunk_of(48000, 48000)));
  playback->unplug("hp");
  const base::Duration waited = with_time([&] { output_wait(*output); });
  EXPECT_LE(waited, 200ms);
  EXPECT_FALSE(output_play(*output, chunk_of(10, 48000)));
}

// A device that stays open and takes nothing: without the give-up the speaking thread would wait for ever.
TEST_F(AudioOutputTest, ADeviceThatStopsTakingSamplesIsGivenUpAfterFiveSeconds) {
  auto output = open(std::nullopt, nullptr);
  ASSERT_TRUE(output);
  playback->stall("hp", true);
  ASSERT_TRUE(output_play(*output, chunk_of(48000, 48000)));
  const base::Duration waited = with_time([&] { output_wait(*output); });
  // The lower bound matters as much as the upper one: giving up before 5 s would cut off a device
  // that is merely slow.
  EXPECT_GE(waited, 5s);
  EXPECT_LE(waited, 10s) << "the clock also moves while the waiter checks";
  // The wait marked the output as dead when it gave up. This play re-opens hp, which makes the
  // second render.
  EXPECT_TRUE(output_play(*output, chunk_of(10, 48000))) << "the next check opens the device anew";
  EXPECT_EQ(playback->opened_renders("hp"), 2u);
}

TEST_F(AudioOutputTest, TheConvertedStreamPlaysTheSameQueue) {
  // With the render stream refused, output_device_open falls back to the converted stream, and the
  // rest of the test runs on that.
  playback->fail_renders(platform::PlaybackFailure{"Not supported", 0x13, false});
  auto output = open("speakers", nullptr);
  ASSERT_TRUE(output);
  ASSERT_TRUE(output_play(*output, chunk_of(4, 48000, std::numeric_limits<float>::quiet_NaN())));
  ASSERT_TRUE(output_play(*output, chunk_of(4, 48000, -0.5f)));
  // Ten frames against eight queued samples: four NaN samples come out as 0, four as -0.5, and the
  // last two frames find the queue empty and stay silent.
  playback->pull("spk", 10);
  EXPECT_THAT(testing::left_channel(playback->written("spk")),
              ::testing::ElementsAre(0, 0, 0, 0, -0.5f, -0.5f, -0.5f, -0.5f, 0, 0));
  output_wait(*output);  // drained by the pull

  // A reported problem sets the dead flag through the stream's problem callback; the next play
  // sees it and opens a second converted stream.
  playback->report("spk", platform::PlaybackProblem::StreamInvalidated);
  EXPECT_TRUE(output_play(*output, chunk_of(4, 48000)));
  EXPECT_EQ(playback->opened_converted("spk"), 2u) << "an invalidated stream is made anew";
}

}  // namespace
}  // namespace tavro::speech
