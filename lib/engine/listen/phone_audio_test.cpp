/*
 * Checks the phones' shared buffer alone, then through the paced input that drains it. Blocks are
 * pushed by hand, runs and the refused count are read through PhoneAudioInside, and a manual clock
 * replaces real time. A read that has to sleep runs on a second thread, which the test wakes.
 */
#include "engine/listen/phone_audio.h"

#include <thread>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "engine/testing/phone_audio_inside.h"

namespace tavro::engine {
namespace {

std::vector<float> filled(std::size_t n, float value) { return std::vector<float>(n, value); }

TEST(PhoneAudio, NeighbouringBlocksOfOnePhoneShareARun) {
  auto phones = phone_audio_new();
  EXPECT_TRUE(phone_audio_push(*phones, 7, filled(10, 0.1f)));
  EXPECT_TRUE(phone_audio_push(*phones, 7, filled(10, 0.1f)));
  EXPECT_TRUE(phone_audio_push(*phones, 8, filled(5, 0.1f)));
  // An empty block answers true but must not add a run of zero samples: the counts still sum to 20
  // + 5 = 25.
  EXPECT_TRUE(phone_audio_push(*phones, 8, {}));
  EXPECT_EQ(testing::PhoneAudioInside::runs(*phones), (std::vector<PhoneRun>{{20, 7}, {5, 8}}));
  EXPECT_EQ(phones->waiting(), 25u);
}

TEST(PhoneAudio, ABlockThatDoesNotFitIsRefusedWholeAndCounted) {
  auto phones = phone_audio_new();
  ASSERT_TRUE(phone_audio_push(*phones, 1, filled(319'995, 0.0f)));
  // 319,995 + 6 = 320,001 is one over the limit, so none of the six samples goes in, and the
  // refused count is in samples, not blocks. The five pushed afterwards reach exactly 320,000,
  // which still fits.
  EXPECT_FALSE(phone_audio_push(*phones, 1, filled(6, 0.0f)));
  EXPECT_EQ(phones->waiting(), 319'995u);
  EXPECT_EQ(testing::PhoneAudioInside::refused(*phones), 6u);
  EXPECT_TRUE(phone_audio_push(*phones, 1, filled(5, 0.0f)));
  shared_buffers_reset(*phones);
  EXPECT_EQ(phones->waiting(), 0u);
  EXPECT_TRUE(testing::PhoneAudioInside::runs(*phones).empty());
}

TEST(PhoneAudio, APoisonedBufferGivesNothingAndTakesNothing) {
  base::ManualClock clock;
  auto phones = phone_audio_new();
  ASSERT_TRUE(phone_audio_push(*phones, 1, filled(600, 0.5f)));
  testing::PhoneAudioInside::poison(*phones);
  EXPECT_FALSE(phone_audio_push(*phones, 1, filled(10, 0.5f)));
  // A reset leaves a poisoned buffer as it is, so the 600 samples stay counted although a read
  // gives none of them.
  shared_buffers_reset(*phones);
  EXPECT_EQ(phones->waiting(), 600u);
  PhonesInput input(phones, clock);
  EXPECT_TRUE(input.audio_input_read().chunks.empty());
  EXPECT_TRUE(input.phone_ids().empty());
}

TEST(PhonesInput, ChunksArePaddedAndCarryTheFirstPhoneThatFilledThem) {
  base::ManualClock clock;
  auto phones = phone_audio_new();
  ASSERT_TRUE(phone_audio_push(*phones, 0, filled(100, 0.2f)));
  ASSERT_TRUE(phone_audio_push(*phones, 4, filled(300, 0.4f)));
  auto input = phones_input_open({.kind = AudioSourceKind::Phones, .phones = phones}, clock);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->audio_input_status(),
            (InputStatus{InputStatus::Started{.channels = 1, .rate = 16000, .name = "phones"}}));
  EXPECT_FALSE(input->audio_input_status());

  AudioRead read = input->audio_input_read();
  ASSERT_EQ(read.chunks.size(), 1u);
  EXPECT_EQ(read.chunks[0].size(), 512u);
  EXPECT_EQ(read.chunks[0][0], 0.2f);
  // 100 + 300 samples wait, so index 399 is the last real one and index 400 the first zero of the
  // padding. The chunk's id is 4 although phone 0 filled its start: 0 is also the id of a chunk no
  // phone filled.
  EXPECT_EQ(read.chunks[0][399], 0.4f);
  EXPECT_EQ(read.chunks[0][400], 0.0f);
  EXPECT_EQ(std::vector<std::uint32_t>(input->phone_ids().begin(), input->phone_ids().end()),
            std::vector<std::uint32_t>{4});
  EXPECT_TRUE(testing::PhoneAudioInside::runs(*phones).empty());

  clock.advance(std::chrono::milliseconds(32));
  read = input->audio_input_read();  // nothing waits: one silent chunk of no phone
  ASSERT_EQ(read.chunks.size(), 1u);
  EXPECT_EQ(read.chunks[0], filled(512, 0.0f));
  EXPECT_EQ(input->phone_ids()[0], 0u);
}

TEST(PhonesInput, AReaderFarBehindCatchesUpAndRestartsItsClock) {
  base::ManualClock clock;
  auto phones = phone_audio_new();
  ASSERT_TRUE(phone_audio_push(*phones, 2, filled(40 * 512, 0.3f)));
  PhonesInput input(phones, clock);
  AudioRead read = input.audio_input_read();
  EXPECT_EQ(read.chunks.size(), 9u);  // 40 waiting, 31 may stay
  // The catch-up restarts the clock with one chunk counted as read, so the next index is 1 and not
  // 9.
  EXPECT_EQ(input.next_chunk(), 1u);
  EXPECT_EQ(phones->waiting(), 31u * 512u);

  std::size_t got = 0;
  std::thread reader([&] { got = input.audio_input_read().chunks.size(); });
  // The reader must be asleep on the clock before it advances; `got` is looked at only after the
  // join.
  clock.await_waiters(1);  // chunk 1 of the restarted clock is due 32 ms later
  clock.advance(std::chrono::milliseconds(32));
  reader.join();
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(input.next_chunk(), 2u);
}

}  // namespace
}  // namespace tavro::engine
