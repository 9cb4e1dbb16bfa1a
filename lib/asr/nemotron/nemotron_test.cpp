#include "asr/nemotron/nemotron.h"

#include <cmath>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/loader.h"
#include "asr/nemotron/request.h"
#include "asr/nemotron/testing/fake_speech_server.h"
#include "base/log.h"

namespace tavro::asr {
namespace {

namespace rt = tavro::runtime;
using ::testing::ElementsAre;
using testing::FakeServerFolder;
using testing::fast_start;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

std::vector<float> nemotron_tone(std::size_t n) {
  std::vector<float> samples(n);
  for (std::size_t i = 0; i < n; ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  return samples;
}

Nemotron start(const FakeServerFolder& folder, const rt::Accelerator& accelerator, std::string language = "ko-KR",
               NemotronStartOptions options = fast_start()) {
  auto nemotron = nemotron_start(folder.path(), language, accelerator, options);
  if (!nemotron) throw std::runtime_error(nemotron.error().display());
  return std::move(*nemotron);
}

std::vector<std::string> nemotron_texts(const Transcript& transcript) {
  std::vector<std::string> out;
  for (const auto& word : transcript.words) out.push_back(word.text);
  return out;
}

TEST(NemotronHttp, PostsTheSamplesAsAWavFileAndReadsTheWords) {
  FakeServerFolder folder;
  Nemotron nemotron = start(folder, rt::Cpu{});
  EXPECT_EQ(nemotron.describe(), "Nemotron { url: " + nemotron.server.url() + ", language: ko-KR, streams: false }");
  EXPECT_EQ(nemotron.speed(), DeviceSpeed::Limited);
  EXPECT_FALSE(nemotron.is_streaming());
  EXPECT_FALSE(nemotron.has_context());
  EXPECT_FALSE(nemotron.in_process());

  const auto samples = nemotron_tone(320);
  auto transcript = nemotron.transcribe(samples);
  ASSERT_TRUE(transcript) << transcript.error().display();
  ASSERT_EQ(transcript->words.size(), 2u);
  EXPECT_EQ(transcript->words[0].text, " http");
  ASSERT_TRUE(transcript->words[0].confidence);
  EXPECT_FLOAT_EQ(*transcript->words[0].confidence, std::log(0.9f));
  EXPECT_EQ(transcript->words[1], (TimedWord{" 320", 0.25f, std::nullopt}));

  ASSERT_TRUE(nemotron.transcribe_stretch(1000, samples, true));  // without a stream: the same request
  auto posts = folder.records("http");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0]["ok"], true) << posts[0].dump();  // the fake compared the body byte for byte
  EXPECT_EQ(posts[0]["samples"], 320);
  EXPECT_EQ(posts[0]["language"], "ko");
  EXPECT_EQ(posts[0]["last"], pcm16_sample(samples.back()));
  EXPECT_THAT(posts[0]["boundary"].get<std::string>(), MatchesRegex("tavro-[0-9a-f]{32}"));
  EXPECT_NE(posts[0]["boundary"], posts[1]["boundary"]);
}

TEST(NemotronHttp, ShortStretchesAreNotSent) {
  FakeServerFolder folder;
  Nemotron nemotron = start(folder, rt::Cuda{0});
  for (bool partial : {true, false}) {
    auto stretch = nemotron.transcribe_stretch(0, nemotron_tone(319), partial);
    ASSERT_TRUE(stretch);
    EXPECT_THAT(stretch->words, IsEmpty());
  }
  auto transcript = nemotron.transcribe(nemotron_tone(319));
  ASSERT_TRUE(transcript);
  EXPECT_THAT(transcript->words, IsEmpty());
  EXPECT_TRUE(folder.records("http").empty());
  EXPECT_TRUE(folder.records("ws_open").empty());
}

TEST(NemotronHttp, TheLanguageFollowsSetLanguageAndWarmUpSendsOneSecond) {
  FakeServerFolder folder;
  Nemotron nemotron = start(folder, rt::Cpu{}, "");
  ASSERT_TRUE(nemotron.warm_up());
  ASSERT_TRUE(nemotron.set_language("en_US"));
  EXPECT_EQ(nemotron.language, "en_US");
  ASSERT_TRUE(nemotron.transcribe(nemotron_tone(400)));
  auto posts = folder.records("http");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0]["samples"], 16000);
  EXPECT_EQ(posts[0]["language"], "");
  EXPECT_EQ(posts[1]["language"], "en");
}

TEST(NemotronHttp, ReadsKoreanNumbersAsDigits) {
  FakeServerFolder folder(nlohmann::json{{"http_reply",
                                          {{"words",
                                            {{{"word", "이천이십사년"}, {"start", 0.1}, {"confidence", 0.5}},
                                             {{"word", "삼만"}, {"start", 0.6}},
                                             {{"word", "명"}, {"start", 0.9}}}}}}});
  Nemotron nemotron = start(folder, rt::Cpu{});
  auto transcript = nemotron.transcribe(nemotron_tone(16000));
  ASSERT_TRUE(transcript) << transcript.error().display();
  EXPECT_THAT(nemotron_texts(*transcript), ElementsAre(" 2024년", " 3만", " 명"));
  EXPECT_FLOAT_EQ(transcript->words[0].start, 0.1f);
}

TEST(NemotronHttp, FailuresAreRecognitionFailures) {
  struct Case {
    nlohmann::json switches;
    std::string error;
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
  };
  const Case cases[] = {
      {{{"http_status", 500}}, "recognition failed: status 500"},
      {{{"http_reply", {{"words", {{{"word", "a"}}}}}}}, "recognition failed: a word has no start"},
      {{{"http_reply", nlohmann::json::array()}}, "recognition failed: the reply is not an object"},
      // The server answers long after the client gave up, even on a loaded machine.
      {{{"http_delay_ms", 20000}}, "recognition failed: the request timed out", std::chrono::seconds(1)},
  };
  for (const auto& c : cases) {
    FakeServerFolder folder(c.switches);
    auto options = fast_start();
    options.request_timeout = c.timeout;
    Nemotron nemotron = start(folder, rt::Cpu{}, "ko", options);
    auto transcript = nemotron.transcribe(nemotron_tone(800));
    ASSERT_FALSE(transcript) << c.switches.dump();
    EXPECT_EQ(transcript.error(), AsrError::message(c.error));
  }
}

// Once the child is gone its port may be anybody's: the key is not sent there.
TEST(NemotronHttp, SendsNothingAfterTheServerEnded) {
  FakeServerFolder folder(nlohmann::json{{"exit_after_ready", true}});
  Nemotron nemotron = start(folder, rt::Cuda{0});
  for (int i = 0; i < 400 && !nemotron.server.exit_status(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (bool partial : {true, false}) {
    auto transcript = nemotron.transcribe_stretch(0, nemotron_tone(800), partial);
    ASSERT_FALSE(transcript);
    EXPECT_EQ(transcript.error(),
              AsrError::message("recognition failed: the recognizer's server exited with exit code 3"));
  }
  EXPECT_TRUE(folder.records("http").empty());
  EXPECT_TRUE(folder.records("ws_open").empty());
}

TEST(NemotronRealtime, PartialAndFinalPassesGoThroughTheStream) {
  FakeServerFolder folder;
  Nemotron nemotron = start(folder, rt::Cuda{0});
  EXPECT_EQ(nemotron.speed(), DeviceSpeed::RealTime);
  EXPECT_TRUE(nemotron.is_streaming());
  EXPECT_TRUE(nemotron.has_context());
  EXPECT_THAT(nemotron.describe(), ::testing::EndsWith("streams: true }"));

  const auto audio = nemotron_tone(16000);
  for (std::size_t at = 0; at < audio.size(); at += 1600) {
    nemotron.stream_push(at, std::span<const float>(audio).subspan(at, 1600));
  }
  const auto stretch = std::span<const float>(audio).first(8000);
  AsrResult<Transcript> partial = Transcript{};
  for (int i = 0; i < 5000 && partial && partial->words.size() < 2; ++i) {
    partial = nemotron.transcribe_stretch(0, stretch, true);
  }
  ASSERT_TRUE(partial) << partial.error().display();
  EXPECT_THAT(partial->words,
              ElementsAre(TimedWord{" 8000", 0.0f, std::nullopt}, TimedWord{" 8000", 0.25f, std::nullopt}));

  auto final = nemotron.transcribe_stretch(0, stretch, false);
  ASSERT_TRUE(final) << final.error().display();
  ASSERT_EQ(final->words.size(), 2u);
  EXPECT_EQ(final->words[0].text, " realtime");
  EXPECT_FLOAT_EQ(*final->words[0].confidence, std::log(0.8f));
  EXPECT_EQ(final->words[1], (TimedWord{" 16000", 0.1f, std::nullopt}));
  EXPECT_TRUE(folder.records("http").empty());
}

TEST(NemotronRealtime, AFinalKeepsTheWordsThatStartInsideTheStretch) {
  FakeServerFolder folder(nlohmann::json{
      {"realtime",
       {{"completed",
         {{"transcript", "a b"}, {"words", {{{"word", "이십"}, {"start", 0.2}}, {{"word", "b"}, {"start", 3.5}}}}}}}}});
  Nemotron nemotron = start(folder, rt::Cuda{0});
  auto final = nemotron.transcribe_stretch(0, nemotron_tone(48000), false);
  ASSERT_TRUE(final) << final.error().display();
  EXPECT_THAT(final->words, ElementsAre(TimedWord{" 20", 0.2f, std::nullopt}));
}

TEST(NemotronRealtime, AFinalWithoutWordsSpreadsItsTranscript) {
  FakeServerFolder folder(nlohmann::json{{"realtime", {{"completed", {{"transcript", "one two three"}}}}}});
  Nemotron nemotron = start(folder, rt::Cuda{0});
  auto final = nemotron.transcribe_stretch(0, nemotron_tone(48000), false);
  ASSERT_TRUE(final) << final.error().display();
  EXPECT_THAT(final->words, ElementsAre(TimedWord{" one", 0.0f, std::nullopt}, TimedWord{" two", 1.0f, std::nullopt},
                                        TimedWord{" three", 2.0f, std::nullopt}));
}

TEST(NemotronRealtime, AFailingStreamFallsBackToTheBatchRequestSilently) {
  FakeServerFolder folder(nlohmann::json{{"realtime", {{"refuse", true}}}});
  Nemotron nemotron = start(folder, rt::Cuda{0});
  base::LogCapture log;
  for (int i = 0; i < 5; ++i) {
    auto transcript = nemotron.transcribe_stretch(0, nemotron_tone(800), i % 2 == 0);
    ASSERT_TRUE(transcript) << transcript.error().display();
    EXPECT_THAT(nemotron_texts(*transcript), ElementsAre(" http", " 800"));
  }
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_EQ(folder.records("ws_refused").size(), 3u);  // then switched off
  EXPECT_EQ(folder.records("http").size(), 5u);
  EXPECT_EQ(nemotron.stream->failures, 3u);

  nemotron.clear();  // switches the stream on again
  EXPECT_EQ(nemotron.stream->failures, 0u);
  EXPECT_EQ(nemotron.language, "ko-KR");
  ASSERT_TRUE(nemotron.transcribe_stretch(0, nemotron_tone(800), false));
  EXPECT_EQ(folder.records("ws_refused").size(), 4u);
}

TEST(LoadRecognizerAny, LoadsAndWarmsUpTheNemotronRecognizer) {
  FakeServerFolder folder;
  const std::vector<rt::Accelerator> accelerators = {rt::DirectMl{}, rt::Cpu{}};
  auto loaded = load_recognizer_any(RecognizerKind::Nemotron, folder.path(), "ko", accelerators);
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_EQ(loaded->accelerator, rt::Accelerator(rt::Cpu{}));
  ASSERT_TRUE(loaded->first_failure);
  EXPECT_EQ(loaded->first_failure->display(), "the recognizer's runtime has no build for DirectML");
  EXPECT_THAT(loaded->recognizer->describe(), StartsWith("Nemotron { url: http://127.0.0.1:"));
  auto posts = folder.records("http");
  ASSERT_EQ(posts.size(), 1u);  // the warm-up
  EXPECT_EQ(posts[0]["samples"], 16000);

  std::atomic<bool> stop{true};
  auto stopped = load_recognizer_any(RecognizerKind::Nemotron, folder.path(), "ko", accelerators, &stop);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), AsrError::message("the recognizer's server start was stopped"));
  auto missing = load_recognizer_any(RecognizerKind::Nemotron, "/nowhere", "ko", accelerators);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, AsrError::Kind::Read);
}

}  // namespace
}  // namespace tavro::asr
