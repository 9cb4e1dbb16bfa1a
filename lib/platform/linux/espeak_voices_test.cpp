// The real espeak-ng of this machine: its voices with their languages, and a spoken word as a WAV file.
#include "platform/linux/espeak_voices.h"

#include <cmath>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

namespace tavro::platform {
namespace {

// Copies the bytes because the offset need not be aligned. The value comes out in the host's byte
// order, which agrees with WAV on a little-endian machine.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

TEST(EspeakVoicesTest, ListsVoicesWithTheirLanguages) {
  auto voices = espeak_voices()->voices();
  ASSERT_TRUE(voices) << voices.error().message;
  // Points into the list held by `voices`, which outlives it.
  const SystemVoice* american = nullptr;
  for (const SystemVoice& voice : *voices) {
    EXPECT_FALSE(voice.name.empty());
    EXPECT_FALSE(voice.languages.empty()) << voice.name;
    // Only the first language counts here, so a voice that merely lists en-us further down is not
    // taken.
    if (!voice.languages.empty() && voice.languages.front() == "en-us") american = &voice;
  }
  ASSERT_NE(american, nullptr) << "espeak-ng-data has an en-us voice";
  EXPECT_NE(std::find(american->languages.begin(), american->languages.end(), "en"), american->languages.end());
  EXPECT_EQ(american->gender, SystemVoiceGender::Male);
}

TEST(EspeakVoicesTest, SpeaksAWordAsSixteenBitMonoAtItsOwnRate) {
  auto voices = espeak_voices()->voices();
  ASSERT_TRUE(voices) << voices.error().message;
  auto voice = std::find_if(voices->begin(), voices->end(),
                            [](const SystemVoice& v) { return !v.languages.empty() && v.languages[0] == "en-us"; });
  ASSERT_NE(voice, voices->end());
  auto wav = espeak_voices()->synthesize(voice->name, "hello", 1.0);
  ASSERT_TRUE(wav) << wav.error().message;
  // The header checked below takes 44 bytes, so anything longer carries samples.
  ASSERT_GT(wav->size(), 44u);
  EXPECT_EQ(wav->substr(0, 4), "RIFF");
  // The RIFF size at offset 4 leaves out the first 8 bytes, the rate is at 24, and the data size
  // at 40 leaves out the whole header.
  EXPECT_EQ(u32_at(*wav, 4), wav->size() - 8);
  EXPECT_EQ(u32_at(*wav, 24), 22050u);
  EXPECT_EQ(u32_at(*wav, 40), wav->size() - 44);
  int peak = 0;
  for (std::size_t at = 44; at + 2 <= wav->size(); at += 2) {
    std::int16_t sample = 0;
    std::memcpy(&sample, wav->data() + at, 2);
    // Widened to int first, where the magnitude of -32768 fits.
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  EXPECT_GT(peak, 1000) << "the word is heard";
  // 100 ms is 2205 samples of 2 bytes, so 4410 bytes.
  EXPECT_GT(wav->size() - 44, 2u * 22050 / 10) << "a word lasts longer than 100 ms";
}

TEST(EspeakVoicesTest, FasterSpeechIsShorterAndOddTextIsSpoken) {
  auto voices = espeak_voices()->voices();
  ASSERT_TRUE(voices) << voices.error().message;
  ASSERT_FALSE(voices->empty());
  const std::string name = voices->front().name;
  // 0.5 asks for 88 words a minute and 3.0 is capped at 450, about five times as fast. The check
  // asks only for a factor of two, since pauses need not shrink in step.
  auto slow = espeak_voices()->synthesize(name, "one two three four five", 0.5);
  auto fast = espeak_voices()->synthesize(name, "one two three four five", 3.0);
  ASSERT_TRUE(slow && fast);
  EXPECT_GT(slow->size(), fast->size() * 2);
  // Markup and phoneme brackets are read as text; invalid UTF-8 and NUL bytes do not end the text.
  auto odd = espeak_voices()->synthesize(name, std::string("<speak>[[h@l'oU]]\xff\0 end", 24), 1.0);
  // The explicit length of 24 carries the text past its inner NUL and also takes in the literal's
  // own terminator, so the input holds two NUL bytes.
  ASSERT_TRUE(odd) << odd.error().message;
  EXPECT_GT(odd->size(), 44u);
  // An unknown name must be an error and not fall back to some other voice.
  auto unknown = espeak_voices()->synthesize("no such voice", "hello", 1.0);
  EXPECT_FALSE(unknown);
}

TEST(EspeakVoicesTest, ThreadsAreServedOneAtATime) {
  auto voices = espeak_voices()->voices();
  ASSERT_TRUE(voices && !voices->empty());
  const std::string name = voices->front().name;
  // Sized before the threads start, so no element moves and each thread writes only its own
  // without a lock.
  std::vector<std::size_t> sizes(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    threads.emplace_back([&, i] {
      auto wav = espeak_voices()->synthesize(name, "the same words", 1.0);
      // A failure is recorded as 0. With the first size above 4000 and the others within 2000 of
      // it, the checks below cannot pass if any thread failed.
      sizes[i] = wav ? wav->size() : 0;
    });
  }
  for (auto& thread : threads) thread.join();
  // Each is whole: about as long as the others (espeak-ng's pauses vary by a few samples).
  for (std::size_t size : sizes) EXPECT_NEAR(static_cast<double>(size), static_cast<double>(sizes[0]), 2000.0);
  EXPECT_GT(sizes[0], 4000u);
}

TEST(EspeakVoicesTest, RateBecomesWordsPerMinuteWithinRange) {
  const struct {
    double rate;
    int wpm;
  } cases[] = {{1.0, 175}, {1.2, 210}, {0.3, 80}, {3.0, 450}, {2.0, 350}, {NAN, 80}, {INFINITY, 450}, {-1, 80}};
  for (const auto& c : cases) EXPECT_EQ(espeak_words_per_minute(c.rate), c.wpm) << c.rate;
}

}  // namespace
}  // namespace tavro::platform
