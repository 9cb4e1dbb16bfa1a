/*
 * Checks the two ways the Nemotron recognizer's answers become timed words. A JSON reply goes
 * through parse_reply, which gives NemotronWords or an error message, and nemotron_words then
 * turns such words into a Transcript. Plain text without times goes through words_from_text, which
 * needs the number of samples to place its pieces. Both ways put a space before each word and
 * write Korean number words as digits.
 */
#include "asr/nemotron/words.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ParseReply, ReadsWordsAndIgnoresOtherKeys) {
  auto reply = parse_reply(R"({"text":"x","words":[{"word":"hello","start":0.5,"confidence":0.9,"end":1},
                                                   {"word":"there","start":1,"confidence":null},
                                                   {"word":"again","start":2}]})");
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_THAT(reply->words, ElementsAre(NemotronWord{"hello", 0.5f, 0.9f}, NemotronWord{"there", 1.0f, std::nullopt},
                                        NemotronWord{"again", 2.0f, std::nullopt}));
  // A missing list, a null one and an empty one all succeed with no words; only a value of another
  // type is refused, as the next test shows.
  for (auto body : {R"({"text":"no words here","segments":[]})", R"({"words":null})", R"({"words":[]})"}) {
    auto empty = parse_reply(body);
    ASSERT_TRUE(empty) << body;
    EXPECT_THAT(empty->words, IsEmpty());
  }
}

TEST(ParseReply, RefusesWordsThatMissWhatIsRequired) {
  // Each body breaks one rule, and the message is compared in full. A start given as the string
  // "0" is reported like a missing start, so text is not converted to a number.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"words":[{"word":"a"}]})", "a word has no start"},
      {R"({"words":[{"word":"a","start":"0"}]})", "a word has no start"},
      {R"({"words":[{"start":0}]})", "a word has no text"},
      {R"({"words":[{"word":"a","start":0,"confidence":"high"}]})", "a word's confidence is not a number"},
      {R"({"words":["a"]})", "a word is not an object"},
      {R"({"words":{"word":"a"}})", "the words are not a list"},
      {R"([1,2])", "the reply is not an object"},
      {R"({"words":[)", "the JSON text is not valid"},
  };
  for (const auto& [body, error] : cases) {
    auto reply = parse_reply(body);
    ASSERT_FALSE(reply) << body;
    EXPECT_EQ(reply.error().message, error) << body;
  }
}

TEST(NemotronWords, SpacesWordsAndTakesLogConfidences) {
  const std::vector<NemotronWord> words = {{"hello", 0.5f, 0.9f}, {"zero", 0.7f, 0.0f}, {"none", 0.9f, std::nullopt}};
  const Transcript transcript = nemotron_words(words);
  ASSERT_EQ(transcript.words.size(), 3u);
  EXPECT_EQ(transcript.words[0].text, " hello");
  EXPECT_FLOAT_EQ(transcript.words[0].start, 0.5f);
  ASSERT_TRUE(transcript.words[0].confidence);
  EXPECT_FLOAT_EQ(*transcript.words[0].confidence, std::log(0.9f));
  // The logarithm of 0 is minus infinity, so a confidence of 0 comes out empty, just like one that
  // was never given.
  EXPECT_EQ(transcript.words[1].confidence, std::nullopt);
  EXPECT_EQ(transcript.words[2].confidence, std::nullopt);
  EXPECT_EQ(transcript.mean_log_prob, std::nullopt);
}

TEST(NemotronWords, KoreanNumbersKeepTheStartAndConfidenceOfTheirFirstWord) {
  const std::vector<NemotronWord> words = {
      {"약", 0.0f, 0.5f}, {"영점", 0.4f, 0.8f}, {"오배", 0.8f, 0.2f}, {"삼십분에", 1.2f, 0.6f}};
  const Transcript transcript = nemotron_words(words);
  ASSERT_EQ(transcript.words.size(), 3u);
  // "영점" and "오배" join into one word: it starts at 0.4 and has the confidence log(0.8) of "영점",
  // while the 0.8 s start and 0.2 confidence of "오배" are dropped. Four words in give three out.
  EXPECT_EQ(transcript.words[1], (TimedWord{" 0.5배", 0.4f, std::log(0.8f)}));
  EXPECT_EQ(transcript.words[2], (TimedWord{" 30분에", 1.2f, std::log(0.6f)}));
}

TEST(WordsFromText, SpreadsThePiecesEvenlyOverTheStretch) {
  // At 16 kHz, 48000 samples are 3 s, so three pieces start 1 s apart.
  const Transcript three = words_from_text("  one\ttwo\u3000three ", 48000);  // U+3000 is white space too
  EXPECT_THAT(three.words, ElementsAre(TimedWord{" one", 0.0f, std::nullopt}, TimedWord{" two", 1.0f, std::nullopt},
                                       TimedWord{" three", 2.0f, std::nullopt}));
  EXPECT_THAT(words_from_text(" \n ", 48000).words, IsEmpty());
  EXPECT_THAT(words_from_text("이십 명", 32000).words,
              ElementsAre(TimedWord{" 20", 0.0f, std::nullopt}, TimedWord{" 명", 1.0f, std::nullopt}));
}

}  // namespace
}  // namespace tavro::asr
