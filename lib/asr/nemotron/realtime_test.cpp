/*
 * Runs the stream's operations against a fake speech server started through the normal server
 * start, and checks both what a call returns and what the server recorded about it. A test usually
 * builds a Served, pushes ramp audio, asks for an interim or a final, then reads the fake's
 * records of openings, refusals, text messages and audio messages. Because ramp samples encode
 * their own position, those records show which part of the audio was sent, not just how much. The
 * stream's public fields are read to check the bookkeeping, and set to shorten a wait or to start
 * from an earlier failure count.
 */
#include "asr/nemotron/realtime.h"

#include <numeric>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/nemotron/request.h"
#include "asr/nemotron/testing/fake_speech_server.h"

namespace tavro::asr {
namespace {

namespace rt = tavro::runtime;
using ::testing::ElementsAre;
using testing::FakeServerFolder;
using testing::fast_start;
using ::testing::IsEmpty;

// The text of a call refused without an attempt; comparing against it tells a refusal from a real
// failed attempt.
constexpr std::string_view kKeptFailing = "realtime: the socket kept failing; recognizing each stretch on its own";

// Samples whose 16-bit values tell where they came from: sample i is i / 32767 (for i < 32768).
std::vector<float> ramp(std::size_t from, std::size_t count) {
  // Scaling by 32767 and rounding in pcm16_sample gives the index back, so ramp(8000, 8000)
  // arrives at the server as the values 8000 to 15999. Indexes wrap at 32768 to stay inside the
  // 16-bit range.
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>((from + i) % 32768) / 32767.0f;
  return samples;
}

// A fake server and a stream to it.
struct Served {
  // The order of these three members matters: the server starts from the folder and the stream
  // needs the server's port and key. Destruction runs backwards, so the stream can still say
  // goodbye to a running server, and the folder outlives both.
  FakeServerFolder folder;
  NemotronServer server;
  RealtimeStream stream;

  explicit Served(nlohmann::json switches = nlohmann::json::object())
      : folder(std::move(switches)), server(start(folder)), stream(server.port(), server.key()) {}

  // Throws because a constructor's initializer list has no result to return; the exception fails
  // the test with the start error's text.
  static NemotronServer start(const FakeServerFolder& folder) {
    auto started = nemotron_start_server(folder.path(), rt::Cpu{}, fast_start());
    if (!started) throw std::runtime_error(started.error().display());
    return std::move(*started);
  }

  // The length of every binary message in the order recorded, which shows how the audio was split
  // as well as its total.
  std::vector<std::size_t> audio_sizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& line : folder.records("ws_audio")) sizes.push_back(line["samples"].get<std::size_t>());
    return sizes;
  }

  // pushes [0, n) in blocks of `block` samples
  void push_ramp(std::size_t n, std::size_t block) {
    // The last block is cut to what remains, so exactly n samples are pushed: 16000 in blocks of
    // 1600 makes ten pushes, the last at 14400.
    for (std::size_t at = 0; at < n; at += block) realtime_push(stream, at, ramp(at, std::min(block, n - at)));
  }

  // interim requests until the deltas say `text` (the server answers on its own time), at least 5 s
  std::string interim_until(std::uint64_t offset, const std::vector<float>& samples, std::string_view text) {
    // One interim call may return before the server has answered, so a single call proves nothing.
    // Each call ends only after 1 ms without an event, which makes 5000 tries last about 5 s or
    // more. A failure comes back as text, so that the caller's comparison prints its cause.
    std::string seen;
    for (int i = 0; i < 5000 && seen != text; ++i) {
      auto interim = realtime_interim(stream, offset, samples, "ko");
      if (!interim) return "error: " + interim.error().text;
      seen = *interim;
    }
    return seen;
  }
};

TEST(RealtimePush, KeepsTheNewestEightSeconds) {
  // Nothing listens for this stream and nothing needs to: a push never opens a connection, it only
  // fills the recent audio.
  RealtimeStream stream(1, "key");
  // Thirteen blocks make 130000 samples, 2000 over the limit of 128000, so the oldest 2000 go and
  // the first one kept has the value 2000.
  for (std::uint64_t at = 0; at < 130000; at += 10000) realtime_push(stream, at, ramp(at, 10000));
  EXPECT_EQ(stream.recent.size(), 128000u);
  EXPECT_EQ(stream.recent_start, 2000u);
  EXPECT_EQ(pcm16_sample(stream.recent.front()), 2000);
  EXPECT_FALSE(is_open(stream));

  realtime_push(stream, 500000, ramp(0, 300));  // not where the recent audio ends: it starts again
  EXPECT_EQ(stream.recent.size(), 300u);
  EXPECT_EQ(stream.recent_start, 500000u);
  realtime_reset(stream);
  EXPECT_THAT(stream.recent, IsEmpty());
  // Emptying the vector alone would keep its storage; the reset has to give the memory back too.
  EXPECT_EQ(stream.recent.capacity(), 0u);
  EXPECT_EQ(stream.recent_start, 0u);
}

TEST(ParseRealtimeEvent, ReadsTheFiveKeys) {
  auto full = parse_realtime_event(R"({"type":"x.transcription.completed","transcript":"hi","delta":null,
                                      "words":[{"word":"hi","start":0.5}],"message":"m","other":1})");
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->type, "x.transcription.completed");
  EXPECT_EQ(full->transcript, "hi");
  // A key that is present with null reads the same as a missing key.
  EXPECT_EQ(full->delta, std::nullopt);
  EXPECT_EQ(full->message, "m");
  ASSERT_TRUE(full->words);
  EXPECT_THAT(*full->words, ElementsAre(NemotronWord{"hi", 0.5f, std::nullopt}));
  auto bare = parse_realtime_event("{}");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->type, "");
  // In order: a type that is not a string, a delta that is not a string, a word without its start,
  // JSON that is not an object, and text that is not JSON.
  for (auto text : {R"({"type":1})", R"({"delta":2})", R"({"words":[{"word":"a"}]})", "[]", "not json"}) {
    EXPECT_FALSE(parse_realtime_event(text)) << text;
  }
}

TEST(RealtimeStream, OpensWithTheStretchAndCatchesUpWithNewerAudio) {
  // The fake answers each audio message with a delta holding its sample count and a space. Sixteen
  // thousand samples are already in the recent audio when the 8000-sample stretch opens the
  // connection, so the rest follows as a second message and the deltas read "8000 8000 ".
  Served served;
  served.push_ramp(16000, 1600);
  const auto stretch = ramp(0, 8000);
  EXPECT_EQ(served.interim_until(0, stretch, "8000 8000 "), "8000 8000 ");
  EXPECT_TRUE(is_open(served.stream));
  EXPECT_EQ(served.stream.fed, 16000u);

  auto texts = served.folder.records("ws_text");
  // Only the configuration so far: an interim never sends a commit.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]["text"], R"({"session":{"language":"ko","sample_rate":16000,"word_timestamps":true},)"
                              R"("type":"session.update"})");
  auto audio = served.folder.records("ws_audio");
  ASSERT_EQ(audio.size(), 2u);  // the stretch, then the catch-up tail
  EXPECT_EQ(audio[0]["first"], 0);
  EXPECT_EQ(audio[0]["last"], 7999);
  EXPECT_EQ(audio[1]["first"], 8000);
  EXPECT_EQ(audio[1]["last"], 15999);

  // The same stretch again sends nothing; pushes that continue at `fed` are sent, one that does not closes.
  EXPECT_EQ(served.interim_until(0, stretch, "8000 8000 "), "8000 8000 ");
  realtime_push(served.stream, 16000, ramp(16000, 1600));
  realtime_push(served.stream, 17600, ramp(17600, 1600));
  EXPECT_EQ(served.stream.fed, 19200u);
  EXPECT_EQ(served.interim_until(0, stretch, "8000 8000 1600 1600 "), "8000 8000 1600 1600 ");
  // The connection has been fed up to 19200, so a block at 30000 would leave a gap in the server's
  // audio. The push closes the connection but opens no new one, hence still a single opening
  // below.
  realtime_push(served.stream, 30000, ramp(0, 100));
  EXPECT_FALSE(is_open(served.stream));
  EXPECT_EQ(served.folder.records("ws_open").size(), 1u);
  EXPECT_EQ(served.audio_sizes(), (std::vector<std::size_t>{8000, 8000, 1600, 1600}));
  EXPECT_EQ(served.stream.failures, 0u);
}

TEST(RealtimeStream, AFinalCommitsWaitsForTheCompletedEventAndCloses) {
  Served served;
  // One short of the limit: the final is still attempted, and its success has to clear the count.
  served.stream.failures = 2;
  served.push_ramp(16000, 1600);
  auto final = realtime_final(served.stream, 0, ramp(0, 16000), "en");
  ASSERT_TRUE(final) << final.error().text;
  EXPECT_EQ(final->transcript, "realtime 16000");
  EXPECT_THAT(final->words,
              ElementsAre(NemotronWord{"realtime", 0.0f, 0.8f}, NemotronWord{"16000", 0.1f, std::nullopt}));
  EXPECT_EQ(served.stream.failures, 0u);
  EXPECT_FALSE(is_open(served.stream));
  auto texts = served.folder.records("ws_text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]["text"], R"({"type":"input_audio_buffer.commit"})");
  // Closing the connection leaves the collected text in place, so it can still be read here.
  EXPECT_EQ(served.stream.interim_text, "16000 ");  // the deltas came before the completed event
  // The server saw a close frame.
  for (int i = 0; i < 200 && served.folder.records("ws_end").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto ends = served.folder.records("ws_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["closed"], true);
}

TEST(RealtimeStream, AFinalBeyondWhatTheConnectionWasFedOpensAgain) {
  Served served;
  served.push_ramp(8000, 1600);
  EXPECT_EQ(served.interim_until(0, ramp(0, 8000), "8000 "), "8000 ");
  EXPECT_EQ(served.stream.fed, 8000u);
  // The stretch ends at 12000 but the connection was fed only to 8000, and committing there would
  // lose the last 4000 samples. The stream starts over with the whole stretch, which is why the
  // server sees 8000 and then 12000 rather than 8000 and 4000.
  auto final = realtime_final(served.stream, 0, ramp(0, 12000), "ko");
  ASSERT_TRUE(final) << final.error().text;
  EXPECT_EQ(final->transcript, "realtime 12000");  // the whole stretch again, on a new connection
  EXPECT_EQ(served.folder.records("ws_open").size(), 2u);
  EXPECT_EQ(served.audio_sizes(), (std::vector<std::size_t>{8000, 12000}));
}

TEST(RealtimeStream, SkipsWhatIsNoEventAndACompletedEventDuringAnInterim) {
  // The switches make the server mix in messages that are no events and send a completed event
  // before any commit; neither may end or fail the interim.
  Served served(nlohmann::json{{"realtime", {{"noise", true}, {"early_completed", true}}}});
  served.push_ramp(16000, 1600);
  EXPECT_EQ(served.interim_until(0, ramp(0, 8000), "8000 8000 "), "8000 8000 ");
  auto final = realtime_final(served.stream, 0, ramp(0, 8000), "ko");
  ASSERT_TRUE(final) << final.error().text;
  // The count covers everything the connection was sent, the 8000 of the stretch and the 8000 of
  // catch-up.
  EXPECT_EQ(final->transcript, "realtime 16000");  // not the "early" one the interim read past
}

TEST(RealtimeStream, AnEmptyCompletedEventIsAnEmptyFinal) {
  Served served(nlohmann::json{{"realtime", {{"completed", nlohmann::json::object()}}}});
  // Starts at 1 so that the 0 checked below shows that a completed event with neither transcript
  // nor words counts as a success.
  served.stream.failures = 1;
  auto final = realtime_final(served.stream, 0, ramp(0, 400), "");
  ASSERT_TRUE(final) << final.error().text;
  EXPECT_EQ(final->transcript, "");
  EXPECT_THAT(final->words, IsEmpty());
  EXPECT_EQ(served.stream.failures, 0u);
  auto texts = served.folder.records("ws_text");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0]["text"], R"({"session":{"language":"","sample_rate":16000,"word_timestamps":true},)"
                              R"("type":"session.update"})");
}

TEST(RealtimeStream, FailedFinalsCloseAndCount) {
  struct Case {
    std::string on_commit;
    std::string error;
    std::chrono::milliseconds final_wait = std::chrono::seconds(5);
  };
  // Only the silent case runs its wait to the end, so it alone gets a short one; the others end as
  // soon as the server reacts.
  const Case cases[] = {
      {"error", "realtime: the model failed"},
      {"error_bare", "realtime: server error"},
      {"close", "realtime: the stream closed"},
      {"silent", "realtime: no final in time", std::chrono::milliseconds(100)},
  };
  for (const auto& c : cases) {
    // A fresh server and stream for each case, so each failure count starts at 0 and must end at
    // exactly 1.
    Served served(nlohmann::json{{"realtime", {{"on_commit", c.on_commit}}}});
    served.stream.final_wait = c.final_wait;
    auto final = realtime_final(served.stream, 0, ramp(0, 400), "ko");
    ASSERT_FALSE(final) << c.on_commit;
    EXPECT_EQ(final.error(), AsrError::message(c.error));
    EXPECT_FALSE(is_open(served.stream));
    EXPECT_EQ(served.stream.failures, 1u);
  }
}

TEST(RealtimeStream, SwitchesOffAfterThreeFailuresUntilReset) {
  Served served(nlohmann::json{{"realtime", {{"refuse", true}}}});
  const auto stretch = ramp(0, 400);
  for (int i = 0; i < 3; ++i) {
    // Interim, final, interim: both kinds of request add to the same count.
    auto attempt = i % 2 == 0 ? realtime_interim(served.stream, 0, stretch, "ko").error()
                              : realtime_final(served.stream, 0, stretch, "ko").error();
    EXPECT_TRUE(attempt.text.starts_with("realtime: ")) << attempt.text;
    // The third attempt still reports its own error; the switch-off shows only from the fourth
    // request on.
    EXPECT_NE(attempt.text, kKeptFailing);
  }
  EXPECT_EQ(served.stream.failures, 3u);
  EXPECT_EQ(realtime_interim(served.stream, 0, stretch, "ko").error(), AsrError::message(std::string(kKeptFailing)));
  EXPECT_EQ(realtime_final(served.stream, 0, stretch, "ko").error(), AsrError::message(std::string(kKeptFailing)));
  EXPECT_EQ(served.stream.failures, 3u);  // the refusal itself does not count
  // Still three, so the two refused calls never reached the server.
  EXPECT_EQ(served.folder.records("ws_refused").size(), 3u);

  realtime_push(served.stream, 0, stretch);  // pushes still fill the recent audio
  EXPECT_EQ(served.stream.recent.size(), 400u);
  realtime_reset(served.stream);
  // With the count back at 0 the stream tries the server again, which refuses it again and makes
  // this failure number 1.
  EXPECT_FALSE(realtime_interim(served.stream, 0, stretch, "ko"));
  EXPECT_EQ(served.folder.records("ws_refused").size(), 4u);  // tried again
  EXPECT_EQ(served.stream.failures, 1u);
}

TEST(RealtimeStream, FailsBeforeConnectingWithAKeyThatCannotBeAHeader) {
  Served served;
  // A line break cannot stand in a header value. The call fails before any connection is made, so
  // the server records neither a refusal nor an opening, yet the failure still counts.
  RealtimeStream stream(served.server.port(), "bad\nkey");
  EXPECT_EQ(realtime_interim(stream, 0, ramp(0, 400), "ko").error(), AsrError::message("realtime: unusable key"));
  EXPECT_EQ(stream.failures, 1u);
  EXPECT_TRUE(served.folder.records("ws_refused").empty());
  EXPECT_TRUE(served.folder.records("ws_open").empty());

  // This key is a valid header value but not the server's, so the upgrade is sent and answered
  // with 401. An answer that declines must not be reported as a handshake that timed out.
  RealtimeStream wrong_key(served.server.port(), "0123");
  auto declined = realtime_final(wrong_key, 0, ramp(0, 400), "ko");
  ASSERT_FALSE(declined);
  EXPECT_THAT(declined.error().text, ::testing::StartsWith("realtime: "));
  EXPECT_NE(declined.error().text, "realtime: the handshake did not finish");
  EXPECT_EQ(wrong_key.failures, 1u);
  auto refused = served.folder.records("ws_refused");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["status"], 401);
}

// A listener that takes the connection (the kernel's backlog does) but never answers the upgrade.
TEST(RealtimeStream, AHandshakeWithoutAnAnswerGivesUpInTime) {
  boost::asio::io_context io;
  // Port 0 lets the system pick a free port, which the stream then reads from the acceptor.
  boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::address_v4::loopback(), 0});
  RealtimeStream stream(silent.local_endpoint().port(), "key");
  // The test lasts as long as this wait, so it is shortened from 5 s.
  stream.handshake_wait = std::chrono::milliseconds(100);
  auto interim = realtime_interim(stream, 0, ramp(0, 400), "ko");
  ASSERT_FALSE(interim);
  EXPECT_EQ(interim.error(), AsrError::message("realtime: the handshake did not finish"));
  EXPECT_FALSE(is_open(stream));
  EXPECT_EQ(stream.failures, 1u);
}

TEST(RealtimeStream, ANoServerFailureReadsLikeTheSocketsError) {
  std::uint16_t port = 0;
  {
    // The server ends with this block, leaving a port number that was valid a moment ago and has
    // no listener now.
    Served served;
    port = served.server.port();
  }
  RealtimeStream stream(port, "key");
  auto interim = realtime_interim(stream, 0, ramp(0, 400), "ko");
  ASSERT_FALSE(interim);
  EXPECT_EQ(interim.error(), AsrError::message("realtime: Connection refused"));
  EXPECT_EQ(stream.failures, 1u);
}

}  // namespace
}  // namespace tavro::asr
