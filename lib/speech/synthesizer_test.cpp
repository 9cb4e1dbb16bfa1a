/*
 * Checks which voice reads a line, and what happens when a voice is missing, slow or broken. The
 * fixture joins a temporary folder, a scripted Korean voice and a fake system with three voices; a
 * test puts voice files in the folder or sets the script, then builds a Synthesizer over them. Who
 * read a line is told by the fake system's recorded calls and by the audio's sample rate. The last
 * tests cover the voice lists and the entries made from ids, some of them without a synthesizer.
 */
#include "speech/synthesizer.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "base/testing/temp_folder.h"
#include "platform/fake/fake_system_voices.h"
#include "speech/g2p/zh/tables.h"
#include "speech/testing/builtin_voice_folder.h"
#include "speech/testing/scripted_korean.h"

namespace tavro::speech {
namespace {

using platform::SystemVoiceGender;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Makes n equal samples, so that a test can tell from the values which scripted chunk it received.
// The rate of 24000 differs from the 16000 that the fake system's audio has.
AudioChunk synthesizer_chunk(float value, std::size_t n = 4) { return AudioChunk{std::vector<float>(n, value), 24000}; }

class SynthesizerTest : public ::testing::Test {
 protected:
  SynthesizerTest() {
    system->set_voices({{"Anna", {"en-US"}, SystemVoiceGender::Female},
                        {"Ben", {"en-GB"}, SystemVoiceGender::Male},
                        {"Heami", {"ko-KR"}, SystemVoiceGender::Female}});
  }

  Synthesizer synthesizer(VoiceConfig config = {}) {
    // Fills in the temporary folder when the config names none, so a test that needs a synthesizer
    // without a folder has to construct it directly.
    if (!config.models) config.models = folder.path().string();
    return Synthesizer(config, {.system = system, .korean = korean.loader(), .stop = nullptr});
  }

  // spoken_by: the system voices that read something so far.
  std::vector<std::string> spoken_by() {
    std::vector<std::string> names;
    for (const auto& call : system->calls()) names.push_back(call.name);
    return names;
  }

  // Shared with the synthesizers built by the helper, so voices or failures set here later also
  // reach a synthesizer that already exists.
  std::shared_ptr<platform::FakeSystemVoices> system = std::make_shared<platform::FakeSystemVoices>();
  testing::ScriptedKorean korean;
  base::testing::TempFolder folder{"tavro-synthesizer"};
};

TEST_F(SynthesizerTest, TheKoreanVoiceIsUsedUnlessKoreanIsGivenASystemVoice) {
  const struct {
    const char* name;
    std::map<std::string, std::string> voices;
    std::optional<std::string_view> voice;
    bool korean;
  } cases[] = {
      {"nothing configured", {}, std::nullopt, true},
      {"kf_sohee configured", {{"ko", "kf_sohee"}}, std::nullopt, true},
      {"a system voice configured", {{"ko", "system:Heami"}}, std::nullopt, false},
      {"a system voice named for the line", {{"ko", "kf_sohee"}}, "system:Heami", false},
      {"another case is another id", {{"ko", "KF_SOHEE"}}, std::nullopt, false},
  };
  // The folder holds no Korean files here and need not: uses_korean_voice compares ids and does
  // not look at the folder or the tag's language.
  for (const auto& c : cases) {
    Synthesizer s = synthesizer({.language = "ko", .voices = c.voices});
    EXPECT_EQ(s.uses_korean_voice("ko-KR", c.voice), c.korean) << c.name;
  }
}

// Pins the limit from both sides: 0.1 passes the "at most" comparison and 0.11 does not. NaN makes
// that comparison false and so is dropped as well.
TEST_F(SynthesizerTest, TheKoreanVoiceIsKeptAtATenthOfASecondAFrameAndDroppedAbove) {
  testing::korean_voice_files(folder);
  const struct {
    double seconds;
    bool kept;
    const char* line;
  } cases[] = {
      {0.1, true, nullptr},
      {0.11, false,
       "tavro-speech: the Korean voice is slower than speech on CPU (0.11 s a frame); the system's voice reads "
       "Korean"},
      {std::numeric_limits<double>::quiet_NaN(), false,
       "tavro-speech: the Korean voice is slower than speech on CPU (nan s a frame); the system's voice reads "
       "Korean"},
  };
  for (const auto& c : cases) {
    korean.seconds = c.seconds;
    // The script is shared by the cases, so its load counter has to start again at zero for the
    // check of exactly one load.
    korean.loads = 0;
    base::LogCapture log;
    Synthesizer s = synthesizer();
    // The mixed case and the underscore show that the tag need not be written as "ko-KR" to count
    // as Korean.
    EXPECT_EQ(s.korean_voice_get("Ko_KR") != nullptr, c.kept) << c.seconds;
    EXPECT_EQ(s.korean_voice_get("ko") != nullptr, c.kept) << "the same answer without a second load";
    EXPECT_EQ(korean.loads.load(), 1);
    if (c.line) {
      // Two calls were made, so a single line also proves that the second call did not report
      // again.
      EXPECT_THAT(log.lines(), ElementsAre(c.line));
    } else {
      EXPECT_THAT(log.lines(), IsEmpty());
    }
  }
}

TEST_F(SynthesizerTest, AKoreanVoiceThatDoesNotLoadIsReportedOnceAndNeverTriedAgain) {
  testing::korean_voice_files(folder);
  korean.load_error = SpeechError::synthesis("talker_cache.onnx not found");
  base::LogCapture log;
  Synthesizer s = synthesizer();
  EXPECT_EQ(s.korean_voice_get("ko"), nullptr);
  EXPECT_EQ(s.korean_voice_get("ko"), nullptr);
  // The second null comes from korean_tried_, without another call to the loader.
  EXPECT_EQ(korean.loads.load(), 1);
  EXPECT_THAT(log.lines(), ElementsAre("tavro-speech: the Korean voice does not load: speech synthesis: "
                                       "talker_cache.onnx not found"));
  // Korean is then read by the system's Korean voice, and only while there is one.
  EXPECT_TRUE(s.synthesizer_can_speak("ko"));
  // The Korean files are still in the folder, but after the failed load they no longer count.
  // Without Heami nothing is left to read Korean.
  system->set_voices({});
  EXPECT_FALSE(s.synthesizer_can_speak("ko"));
}

TEST_F(SynthesizerTest, TheKoreanVoiceNeedsKoreanAndItsFiles) {
  Synthesizer without_files = synthesizer();
  EXPECT_EQ(without_files.korean_voice_get("ko"), nullptr);
  testing::korean_voice_files(folder);
  Synthesizer with_files = synthesizer();
  // The primary subtag has to equal "ko"; a tag that merely begins with those letters is refused.
  EXPECT_EQ(with_files.korean_voice_get("korean"), nullptr);
  EXPECT_EQ(with_files.korean_voice_get("en"), nullptr);
  // A refusal for the tag or for missing files comes before the loader is asked, so the one load
  // attempt is still unused.
  EXPECT_EQ(korean.loads.load(), 0);
  // Built without the helper, which would have filled in the folder. The Korean files exist at
  // this point, but the synthesizer has no path to them.
  Synthesizer without_folder(VoiceConfig{}, {.system = system, .korean = korean.loader(), .stop = nullptr});
  EXPECT_EQ(without_folder.korean_voice_get("ko"), nullptr);
  EXPECT_EQ(korean.loads.load(), 0);
}

TEST_F(SynthesizerTest, SpeakLineStreamsKoreanChunkByChunk) {
  testing::korean_voice_files(folder);
  korean.chunks = {synthesizer_chunk(0.1f), synthesizer_chunk(0.2f), synthesizer_chunk(0.3f)};
  Synthesizer s = synthesizer();
  std::vector<float> heard;
  // Keeps the first sample of each chunk, so the list shows the number of chunks and their order;
  // one merged chunk would leave a single value.
  auto spoken = s.speak_line("안녕하세요", "ko", std::nullopt, [&](AudioChunk c) { heard.push_back(c.samples[0]); });
  ASSERT_TRUE(spoken);
  EXPECT_THAT(heard, ElementsAre(0.1f, 0.2f, 0.3f));
  EXPECT_THAT(spoken_by(), IsEmpty());
}

TEST_F(SynthesizerTest, AKoreanFailureAfterAudioEndsTheLineAndOneBeforeFallsToTheSystemVoice) {
  testing::korean_voice_files(folder);
  korean.chunks = {synthesizer_chunk(0.1f), synthesizer_chunk(0.2f)};
  {
    // One chunk gets out before the failure. speak_line then has to return the error, since a
    // second voice would start the line over after audio was already heard.
    korean.fail_after = 1;
    Synthesizer s = synthesizer();
    std::size_t heard = 0;
    auto spoken = s.speak_line("안녕", "ko", std::nullopt, [&](AudioChunk) { ++heard; });
    ASSERT_FALSE(spoken);
    EXPECT_EQ(spoken.error(), SpeechError::synthesis("broke"));
    EXPECT_EQ(heard, 1u);
    EXPECT_THAT(spoken_by(), IsEmpty());
  }
  {
    // Now the failure comes before any chunk, so the line may still move on to another voice.
    korean.fail_after = 0;
    // The counter still holds the first block's call and would spoil the count of two below.
    korean.speaks = 0;
    Synthesizer s = synthesizer();
    std::vector<std::uint32_t> rates;
    auto spoken = s.speak_line("안녕", "ko", std::nullopt, [&](AudioChunk c) { rates.push_back(c.rate); });
    ASSERT_TRUE(spoken) << spoken.error().display();
    EXPECT_THAT(rates, ElementsAre(16000u)) << "one whole chunk of the system voice";
    // The first attempt is speak_line's own streaming, the second is korean_whole inside
    // synthesize_with_voice. Both fail with nothing delivered, and then Heami reads.
    EXPECT_EQ(korean.speaks.load(), 2) << "streamed, then once more collecting the whole text";
    EXPECT_THAT(spoken_by(), ElementsAre("Heami"));
  }
}

TEST_F(SynthesizerTest, SynthesizeCollectsTheKoreanVoiceIntoOneChunk) {
  testing::korean_voice_files(folder);
  // Chunks of two and three samples must come out as five samples in the same order, under the one
  // rate of the Korean voice.
  korean.chunks = {synthesizer_chunk(0.1f, 2), synthesizer_chunk(0.2f, 3)};
  Synthesizer s = synthesizer();
  auto whole = s.synthesize("안녕", "ko");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rate, 24000u);
  EXPECT_THAT(whole->samples, ElementsAre(0.1f, 0.1f, 0.2f, 0.2f, 0.2f));
}

TEST_F(SynthesizerTest, SystemIdsNameTheSystemVoice) {
  const struct {
    const char* name;
    std::optional<std::string_view> voice;
    const char* reader;
  } cases[] = {
      {"by its name", "system:Ben", "Ben"},
      {"nothing after system: reads with the first", "system:", "Anna"},
      {"an unknown name reads with the first", "system:Nobody", "Anna"},
      {"a built-in id without the voice installed", "af_heart", "Anna"},
  };
  for (const auto& c : cases) {
    // A new fake for each case starts with no calls, so the size of one and calls()[0] belong to
    // this case alone.
    auto fresh = std::make_shared<platform::FakeSystemVoices>();
    fresh->set_voices({{"Anna", {"en-US"}, SystemVoiceGender::Female}, {"Ben", {"en-GB"}, SystemVoiceGender::Male}});
    Synthesizer s({.language = "en", .models = folder.path().string()}, {.system = fresh, .korean = {}, .stop = {}});
    // The folder has no voice files, so a built-in id such as "af_heart" finds nothing to load and
    // names no system voice either. That leaves the first English voice, Anna.
    ASSERT_TRUE(s.synthesize_with_voice("Hello.", "en", c.voice)) << c.name;
    ASSERT_EQ(fresh->calls().size(), 1u) << c.name;
    EXPECT_EQ(fresh->calls()[0].name, c.reader) << c.name;
  }
}

TEST_F(SynthesizerTest, OnlyTheSystemsFailureReachesTheCaller) {
  Synthesizer s = synthesizer();
  auto french = s.synthesize("Bonjour.", "fr");
  ASSERT_FALSE(french);
  // No voice in the fixture speaks French, and the error carries the tag that was asked for.
  EXPECT_EQ(french.error(), SpeechError::no_voice("fr"));
  system->fail_synthesis(Error{ErrorKind::Internal, "espeak broke"});
  // speak_line calls the sink only after synthesize_with_voice has succeeded, so a sink call here
  // would mean audio from a failed line.
  auto english = s.speak_line("Hello.", "en", std::nullopt, [](AudioChunk) { ADD_FAILURE() << "no audio"; });
  ASSERT_FALSE(english);
  EXPECT_EQ(english.error(), SpeechError::synthesis("espeak broke"));
}

TEST_F(SynthesizerTest, EnglishWithoutTheSymbolTableIsReadByTheFirstSystemVoice) {
  testing::builtin_voice_populate(folder);
  // The models, voices and dictionaries stay in place; the missing symbol table alone must be
  // enough to hand English to the system.
  std::filesystem::remove(folder.path() / "tokenizer.json");
  Synthesizer s = synthesizer();
  auto spoken = s.synthesize("On the hill.", "en-US");
  ASSERT_TRUE(spoken);
  EXPECT_THAT(spoken_by(), ElementsAre("Anna"));
}

TEST_F(SynthesizerTest, TheBuiltInVoiceReadsItsLanguageAndAFailedLoadIsNotRetried) {
  testing::builtin_voice_populate(folder);
  {
    Synthesizer s = synthesizer({.language = "en", .voices = {{"en", "af_bella"}}});
    auto spoken = s.synthesize("On the hill.", "en");
    ASSERT_TRUE(spoken) << spoken.error().display();
    // The rate and the empty list of system calls together show that the built-in voice did the
    // reading.
    EXPECT_EQ(spoken->rate, kBuiltinVoiceRate);
    EXPECT_THAT(spoken_by(), IsEmpty());
  }
  // A model that does not load hands the language to the system; the synthesizer keeps that mark even once a
  // good model is back.
  folder.write("model_quantized.onnx", "not a model");
  Synthesizer s = synthesizer();
  // Succeeds through the system's voice, and leaves an empty cache entry for English behind.
  ASSERT_TRUE(s.synthesize("On the hill.", "en"));
  std::filesystem::copy_file(testing::builtin_fixture("model_quantized.onnx"), folder.path() / "model_quantized.onnx",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(s.synthesize("On the hill.", "en"));
  // One call for each line: the second was read by Anna although the good model was already back
  // in the folder.
  EXPECT_THAT(spoken_by(), ElementsAre("Anna", "Anna"));
  auto fresh = synthesizer().synthesize("On the hill.", "en");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->rate, kBuiltinVoiceRate) << "a new synthesizer loads again";
}

TEST_F(SynthesizerTest, VoiceAvailableAsksTheFolderThenTheSystem) {
  EXPECT_EQ(voice_available(*system, {.language = "en"}), true);
  EXPECT_EQ(voice_available(*system, {.language = "fr"}), false);
  testing::builtin_voice_populate(folder);
  // With the listing failing, a true answer can come only from the folder, and a config without a
  // folder must give the error back.
  system->fail_voices(Error{ErrorKind::Internal, "no espeak"});
  EXPECT_EQ(voice_available(*system, {.language = "en", .models = folder.path().string()}), true);
  // The folder does hold Spanish voices, but this config does not name it, so the system is asked
  // and its error is the result.
  auto listed = voice_available(*system, {.language = "es"});
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), SpeechError::synthesis("no espeak"));
}

TEST_F(SynthesizerTest, VoicesForALanguageListTheBuiltInVoicesFirst) {
  testing::builtin_voice_populate(folder);
  // Adds a male voice to the two English ones of the populated folder. The folder's ef_dora and
  // em_alex must not show up in the English list.
  folder.write("am_michael.bin", testing::builtin_style_bytes(510));
  // "EN_us" is reduced to "en", which is why Ben, an en-GB voice, is listed along with Anna.
  EXPECT_THAT(voices_for_language(*system, "EN_us", folder.path().string()),
              ElementsAre(VoiceEntry{"af_heart", "Heart", false, VoiceGender::Female},
                          VoiceEntry{"af_bella", "Bella", false, VoiceGender::Female},
                          VoiceEntry{"am_michael", "Michael", false, VoiceGender::Male},
                          VoiceEntry{"system:Anna", "Anna", true, VoiceGender::Female},
                          VoiceEntry{"system:Ben", "Ben", true, VoiceGender::Male}));
  testing::korean_voice_files(folder);
  EXPECT_THAT(voices_for_language(*system, "ko", folder.path().string()),
              ElementsAre(VoiceEntry{"kf_sohee", "Sohee", false, VoiceGender::Female},
                          VoiceEntry{"system:Heami", "Heami", true, VoiceGender::Female}));
}

TEST_F(SynthesizerTest, WithoutAFolderOnlyTheSystemsVoicesOfThePrimarySubtagAreListed) {
  // The tag "ptx" begins with "pt" but is another subtag, so Other must be left out. The remaining
  // three keep the order in which the system gives them.
  system->set_voices({{"Lia", {"pt-BR"}, SystemVoiceGender::Female},
                      {"Anna", {"en-US"}, SystemVoiceGender::Female},
                      {"Rui", {"pt-PT"}, SystemVoiceGender::Male},
                      {"Other", {"ptx"}, SystemVoiceGender::Unknown},
                      {"Ana", {"pt"}, SystemVoiceGender::Unknown}});
  EXPECT_THAT(voices_for_language(*system, "pt-BR", std::nullopt),
              ElementsAre(VoiceEntry{"system:Lia", "Lia", true, VoiceGender::Female},
                          VoiceEntry{"system:Rui", "Rui", true, VoiceGender::Male},
                          VoiceEntry{"system:Ana", "Ana", true, VoiceGender::Unknown}));
  system->set_voices({{"Anna", {"en-US"}, SystemVoiceGender::Female}});
  EXPECT_THAT(voices_for_language(*system, "pt-BR", std::nullopt), IsEmpty());
  // A failed listing gives an empty list here and not an error, unlike voice_available, which
  // passes the error on.
  system->fail_voices(Error{ErrorKind::Internal, "no espeak"});
  EXPECT_THAT(voices_for_language(*system, "en", std::nullopt), IsEmpty());
}

TEST(BuiltinVoiceEntry, NamesAndGendersComeFromTheId) {
  EXPECT_EQ(builtin_voice_entry("zf_xiaoyi"), (VoiceEntry{"zf_xiaoyi", "Xiaoyi", false, VoiceGender::Female}));
  EXPECT_EQ(builtin_voice_entry("am_michael").gender, VoiceGender::Male);
  // An id without "_" is used whole as the name, and one character is too short to hold a gender.
  EXPECT_EQ(builtin_voice_entry("x"), (VoiceEntry{"x", "X", false, VoiceGender::Unknown}));
  EXPECT_EQ(builtin_voice_entry("ex_").name, "");
  EXPECT_EQ(builtin_voice_entry("ex_").gender, VoiceGender::Unknown);
}

TEST(BuiltinVoiceEntry, ZhFolderListsItsVoicesInTableOrder) {
  base::testing::TempFolder folder{"tavro-zh-voices"};
  // Empty files will do, because the listing needs them to be present and does not need their
  // content.
  for (std::string_view file : {kWordFrequenciesFile, kPhraseReadingsFile, kCharacterReadingsFile}) {
    folder.write(std::string(file), "");
  }
  // The voices are written in the reverse of the expected order, so the result cannot simply
  // follow the order of creation.
  for (const char* file :
       {"model_quantized.onnx", "tokenizer.json", "zm_yunxi.bin", "zf_xiaoyi.bin", "zf_xiaoxiao.bin"}) {
    folder.write(file, "");
  }
  // Has no voices set, so the entries below come from the folder alone.
  platform::FakeSystemVoices none;
  EXPECT_THAT(voices_for_language(none, "zh-Hant", folder.path().string()),
              ElementsAre(VoiceEntry{"zf_xiaoxiao", "Xiaoxiao", false, VoiceGender::Female},
                          VoiceEntry{"zf_xiaoyi", "Xiaoyi", false, VoiceGender::Female},
                          VoiceEntry{"zm_yunxi", "Yunxi", false, VoiceGender::Male}));
}

}  // namespace
}  // namespace tavro::speech
