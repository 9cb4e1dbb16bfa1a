/*
 * Checks the mapping of stream positions and the reading of result messages, using literal JSON
 * and hand-made segments, so no connection is involved. The expected positions are in samples, 16
 * to the millisecond, shifted by whatever segments a test passes. Tests that depend on final_end
 * hold it themselves and pass it in, because it has to survive from one message to the next.
 */
#include "cloud/realtime/soniox_results.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::cloud {
namespace {

using Span = std::pair<std::uint64_t, std::uint64_t>;

// Starts from a final_end of 0 and drops it afterwards, so it suits tests of a single message.
// With no segments given, a time maps straight to samples: 300 ms is 4800.
SonioxResult soniox_results_read(const std::string& text, std::span<const StreamSegment> segments = {}) {
  std::uint64_t final_end = 0;
  return soniox_read_result(nlohmann::json::parse(text), segments, final_end);
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(StreamToSession, MapsThroughTheLastSegmentThatStartsAtOrBefore) {
  // Blocks of 1,600 samples at 0, 1,600 and 4,800, each sent on its own.
  const std::vector<StreamSegment> segments = {{0, 0}, {3200, 4800}};
  struct Case {
    std::uint64_t stream, session;
  };
  // The last two cases sit on either side of the boundary: 3199 still counts from {0, 0}, while
  // 3200 is the first position of {3200, 4800} and jumps to 4800. In the second case 250 * 16 is
  // 4000, which is 800 past 3200 and so gives 5600.
  for (const Case& c : std::vector<Case>{{150 * 16, 2400}, {250 * 16, 5600}, {3200, 4800}, {3199, 3199}}) {
    EXPECT_EQ(stream_to_session(segments, c.stream), c.session) << c.stream;
  }
  EXPECT_EQ(stream_to_session({}, 777), 777u);
  const std::vector<StreamSegment> late = {{100, 1000}};
  EXPECT_EQ(stream_to_session(late, 50), 1000u);  // before every segment: the first one's start
  // Just 10 positions are left above this segment's start, so an offset of 100 has to stop at the
  // maximum instead of wrapping to a small number.
  const std::vector<StreamSegment> far = {{0, UINT64_MAX - 10}};
  EXPECT_EQ(stream_to_session(far, 100), UINT64_MAX);
}

TEST(SonioxResult, ReadsFinalAndPartialPiecesOnTheSessionsTimeline) {
  // One segment shifts the whole stream by 16000, so " Hello" at 100 to 400 ms becomes 16000 +
  // 1600 to 16000 + 6400.
  const std::vector<StreamSegment> segments = {{0, 16000}};
  std::uint64_t final_end = 0;
  const SonioxResult result = soniox_read_result(nlohmann::json::parse(R"({"tokens":[
        {"text":" Hello","start_ms":100,"end_ms":400,"is_final":true,"language":"en"},
        {"text":" 세계","start_ms":450,"end_ms":700,"is_final":false,"language":"ko"},
        {"text":" now","start_ms":800,"end_ms":900}
      ],"final_audio_proc_ms":420})"),
                                                 segments, final_end);
  EXPECT_FALSE(result.failure);
  ASSERT_EQ(result.finals.size(), 1u);
  EXPECT_EQ(result.finals[0], (Piece{" Hello", 22400, Span{17600, 22400}, "en"}));
  ASSERT_EQ(result.partials.size(), 2u);
  EXPECT_EQ(result.partials[0], (Piece{" 세계", 27200, Span{23200, 27200}, "ko"}));
  EXPECT_EQ(result.partials[1].span, (Span{28800, 30400}));  // no "is_final": a partial
  EXPECT_EQ(final_end, 22400u);
  // The processed time is mapped like a token's but is independent of final_end: 420 ms gives
  // 22720, although the last final piece ends at 22400.
  EXPECT_EQ(result.final_audio_to, 16000u + 420 * 16);
}

TEST(SonioxResult, SkipsTokensWhoseTextOrTimesAreNotUsable) {
  // Each token before "kept" breaks one check: the text is a number, missing or empty, a time is
  // negative, fractional, a string, missing or too large to count in samples, or the token is no
  // object. They are marked final where they can be, so one that slipped through would show up in
  // `finals`.
  const SonioxResult result = soniox_results_read(R"({"tokens":[
    {"text":5,"start_ms":0,"end_ms":1,"is_final":true},
    {"start_ms":0,"end_ms":1,"is_final":true},
    {"text":"","start_ms":0,"end_ms":1,"is_final":true},
    {"text":"a","start_ms":-1,"end_ms":1,"is_final":true},
    {"text":"b","start_ms":1.5,"end_ms":2,"is_final":true},
    {"text":"c","start_ms":"1","end_ms":2,"is_final":true},
    {"text":"d","start_ms":1,"is_final":true},
    {"text":"e","start_ms":1,"end_ms":18446744073709551615,"is_final":true},
    "f",
    {"text":"kept","start_ms":300,"end_ms":200,"is_final":true,"language":7}
  ],"final_audio_proc_ms":-5})");
  ASSERT_EQ(result.finals.size(), 1u);
  // An end before its start gives a span of length 0 at the start; a language that is no text is none.
  EXPECT_EQ(result.finals[0], (Piece{"kept", 4800, Span{4800, 4800}, std::nullopt}));
  EXPECT_TRUE(result.partials.empty());
  EXPECT_FALSE(result.final_audio_to);
}

TEST(SonioxResult, MarkersAnswerFinalizeAndEndUtterancesAtTheLastFinalEnd) {
  // Both messages share this variable, as the messages of one connection do.
  std::uint64_t final_end = 0;
  const SonioxResult early =
      soniox_read_result(nlohmann::json::parse(R"({"tokens":[{"text":"<end>"}]})"), {}, final_end);
  EXPECT_EQ(early.endpoints, std::vector<std::uint64_t>{0});  // before any final of the connection
  // The "<end>" comes after " one", whose end of 200 ms is 3200 samples, so that is the endpoint.
  // The partial " two" ends later but does not move final_end.
  const SonioxResult later = soniox_read_result(nlohmann::json::parse(R"({"tokens":[
    {"text":" one","start_ms":0,"end_ms":200,"is_final":true},
    {"text":"<end>","is_final":true},
    {"text":" two","start_ms":300,"end_ms":500,"is_final":false},
    {"text":"<fin>","is_final":true}
  ]})"),
                                                {}, final_end);
  EXPECT_EQ(later.endpoints, std::vector<std::uint64_t>{3200});
  EXPECT_TRUE(later.fin);
  EXPECT_EQ(later.finals.size(), 1u);
  EXPECT_EQ(later.partials.size(), 1u);
  EXPECT_EQ(final_end, 3200u);
}

TEST(SonioxResult, FailuresOfTheServiceUseNothingElseOfTheMessage) {
  const std::string type(100, 't');
  struct Case {
    std::string message, failure;
  };
  // Every case must produce the exact text, including the trailing space that stays when the type
  // is missing or is not a string. In the array case the 60 characters are the bracket, 29 pairs
  // of "1," and one more "1".
  const std::vector<Case> cases = {
      {R"({"error_code":401,"error_type":")" + type + R"(","tokens":[{"text":"x","start_ms":0,"end_ms":1}]})",
       "soniox: error 401 " + type.substr(0, 60)},
      {R"({"error_code":"x"})", "soniox: error \"x\" "},
      {R"({"error_code":null,"error_type":5})", "soniox: error null "},
      // Cut on character boundaries: 60 characters of three bytes each; a long code is bounded as well.
      {R"({"error_code":1,"error_type":")" + repeated("\xEA\xB0\x80", 70) + R"("})",
       "soniox: error 1 " + repeated("\xEA\xB0\x80", 60)},
      {R"({"error_code":[)" + repeated("1,", 100) + R"(1]})", "soniox: error [" + repeated("1,", 29) + "1 "},
      {R"({"finished":true,"tokens":[{"text":" hi","start_ms":0,"end_ms":100,"is_final":true}]})",
       "soniox: the stream finished"},
  };
  for (const Case& c : cases) {
    const SonioxResult result = soniox_results_read(c.message);
    ASSERT_TRUE(result.failure) << c.message;
    EXPECT_EQ(*result.failure, c.failure);
    // The "finished" case carries a valid final token, so this shows that the early return comes
    // before the tokens are read.
    EXPECT_TRUE(result.finals.empty());
  }
  // The flag has to be true; its mere presence does not end the stream.
  EXPECT_FALSE(soniox_results_read(R"({"finished":false})").failure);
}

}  // namespace
}  // namespace tavro::cloud
