/*
 * Runs voice selection and synthesis against a fake system that records its calls, so the tests
 * can check which voice, text and rate were sent as well as what came back. The fixture's voice
 * list is shared by the tag, choice, rate, failure and threading tests. A final test uses the real
 * espeak engine and checks only broad properties of its audio.
 */
#include "speech/windows_voice.h"

#include <atomic>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/fake/fake_system_voices.h"
#include "platform/linux/espeak_voices.h"

namespace tavro::speech {
namespace {

using platform::SystemVoiceGender;

class WindowsVoiceTest : public ::testing::Test {
 protected:
  WindowsVoiceTest() {
    // The order matters, because results keep it and the first match is the default voice. "zhx"
    // is there to catch a plain prefix match, and Nyc has two languages that both match "en" but
    // must be listed once.
    system_.set_voices({
        {"Anna", {"en-US"}, SystemVoiceGender::Female},
        {"George", {"en-GB"}, SystemVoiceGender::Male},
        {"Huihui", {"zh-CN"}, SystemVoiceGender::Female},
        {"Hanhan", {"zh-TW"}, SystemVoiceGender::Unknown},
        {"Tracy", {"zh-HK"}, SystemVoiceGender::Female},
        {"Zed", {"zhx"}, SystemVoiceGender::Male},
        {"Nyc", {"en-us-nyc", "en"}, SystemVoiceGender::Male},
        {"Dotted", {"\xC4\xB0T-it"}, SystemVoiceGender::Male},  // İT: lower-cased fully, "i̇t"
    });
  }

  std::vector<std::string> names(std::string_view tag) {
    auto voices = windows_voices(system_, tag);
    // EXPECT instead of ASSERT, which cannot be used in a function that returns a value; hence the
    // second check before the loop.
    EXPECT_TRUE(voices) << voices.error().display();
    std::vector<std::string> out;
    if (voices) {
      for (const auto& voice : *voices) out.push_back(voice.name);
    }
    return out;
  }

  platform::FakeSystemVoices system_;
};

TEST_F(WindowsVoiceTest, TagsMatchWholeSubtagsWithoutRegardToCase) {
  EXPECT_EQ(names("EN"), (std::vector<std::string>{"Anna", "George", "Nyc"}));
  EXPECT_EQ(names("en-us"), (std::vector<std::string>{"Anna", "Nyc"}));
  EXPECT_EQ(names("en-gb"), (std::vector<std::string>{"George"}));
  EXPECT_EQ(names("zh"), (std::vector<std::string>{"Huihui", "Hanhan", "Tracy"}));
  // A tag longer than the voice's language finds nothing: zh-CN does not speak "zh-cn-x".
  EXPECT_EQ(names("zh-cn-x"), std::vector<std::string>{});
  // Lower-casing lengthens this tag from 3 bytes to 4, so the place of the "-" must be worked out
  // from the lower-cased tag.
  EXPECT_EQ(names("\xC4\xB0T"), (std::vector<std::string>{"Dotted"}));
  EXPECT_EQ(names("ko"), std::vector<std::string>{});
}

TEST_F(WindowsVoiceTest, EntriesCarryNameAndGender) {
  auto entries = windows_voice_entries(system_, "zh");
  ASSERT_TRUE(entries);
  const std::vector<std::pair<std::string, VoiceGender>> expected = {
      {"Huihui", VoiceGender::Female}, {"Hanhan", VoiceGender::Unknown}, {"Tracy", VoiceGender::Female}};
  EXPECT_EQ(*entries, expected);
}

TEST_F(WindowsVoiceTest, ChoosesTheNamedVoiceElseTheFirst) {
  const struct {
    std::optional<std::string_view> name;
    const char* chosen;
  } cases[] = {
      {"George", "George"}, {"Nobody", "Anna"}, {std::nullopt, "Anna"}, {"george", "Anna"}, {"Huihui", "Anna"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(windows_synthesize(system_, "Hello.", "en", 1.0, c.name));
    ASSERT_FALSE(system_.calls().empty());
    EXPECT_EQ(system_.calls().back().name, c.chosen) << c.name.value_or("(none)");
    EXPECT_EQ(system_.calls().back().text, "Hello.");
  }
}

TEST_F(WindowsVoiceTest, NoVoiceCarriesTheTagAsGiven) {
  auto spoken = windows_synthesize(system_, "안녕", "KO-kr", 1.0, std::nullopt);
  ASSERT_FALSE(spoken);
  EXPECT_EQ(spoken.error(), SpeechError::no_voice("KO-kr"));
  // The failure comes before the system is asked to speak.
  EXPECT_TRUE(system_.calls().empty());
}

TEST_F(WindowsVoiceTest, RateIsBoundedAndNonNumbersAreNormal) {
  const struct {
    double rate;
    // An infinity counts as 1.0 and is not clamped, so -INFINITY does not become 0.5.
    double sent;
  } cases[] = {{4.0, 3.0}, {0.3, 0.5}, {1.25, 1.25}, {3.0, 3.0}, {NAN, 1.0}, {INFINITY, 1.0}, {-INFINITY, 1.0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(windows_synthesize(system_, "x", "en", c.rate, std::nullopt));
    EXPECT_EQ(system_.calls().back().rate, c.sent) << c.rate;
  }
}

TEST_F(WindowsVoiceTest, FailuresBecomeSynthesisErrors) {
  system_.fail_synthesis(Error{ErrorKind::Unavailable, "the engine broke"});
  auto broken = windows_synthesize(system_, "x", "en", 1.0, std::nullopt);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), SpeechError::synthesis("the engine broke"));
  // Cleared so that the next call gets as far as decoding.
  system_.fail_synthesis(std::nullopt);

  // Twelve bytes pass the header check, but no chunk follows, so the walk ends without data.
  system_.set_wav("Anna", "RIFF....WAVE");
  auto odd = windows_synthesize(system_, "x", "en", 1.0, std::nullopt);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), SpeechError::synthesis("unexpected audio format"));

  // Synthesis lists the voices first, so a listing failure shows up in both calls.
  system_.fail_voices(Error{ErrorKind::Unavailable, "no engine"});
  auto listing = windows_voice_entries(system_, "en");
  ASSERT_FALSE(listing);
  EXPECT_EQ(listing.error(), SpeechError::synthesis("no engine"));
  auto spoken = windows_synthesize(system_, "x", "en", 1.0, std::nullopt);
  ASSERT_FALSE(spoken);
  EXPECT_EQ(spoken.error(), SpeechError::synthesis("no engine"));
}

TEST_F(WindowsVoiceTest, TwoThreadsAreServedOneAfterTheOther) {
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  system_.on_synthesize([&] {
    const int now = ++inside;
    int seen = most.load();
    // Raises `most` to `now` unless it is already as high; a failed exchange reloads `seen`, and
    // the test is made again.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    for (int i = 0; i < 2000; ++i) std::this_thread::yield();  // room for another thread to come in
    --inside;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) EXPECT_TRUE(windows_synthesize(system_, "x", "en", 1.0, std::nullopt));
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads with 5 calls each. A peak of 1 means that no two calls were ever inside together.
  EXPECT_EQ(system_.calls().size(), 20u);
  EXPECT_EQ(most.load(), 1);
}

TEST(WindowsVoiceEspeakTest, EnglishVoicesSayHello) {
  auto system = platform::espeak_voices();
  auto entries = windows_voice_entries(*system, "en");
  ASSERT_TRUE(entries) << entries.error().display();
  EXPECT_GE(entries->size(), 2u);
  auto chunk = windows_synthesize(*system, "hello", "en", 1.0, std::nullopt);
  ASSERT_TRUE(chunk) << chunk.error().display();
  EXPECT_EQ(chunk->rate, 22050u);
  // More than 2205 samples at 22050 Hz is over a tenth of a second, and the peak below rules out
  // silence.
  ASSERT_GT(chunk->samples.size(), 2205u);
  float peak = 0;
  for (float v : chunk->samples) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.05f);
  auto none = windows_synthesize(*system, "hello", "qq", 1.0, std::nullopt);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, SpeechErrorKind::NoVoice);
}

}  // namespace
}  // namespace tavro::speech
