// The session's loop, turn by turn on the test's thread, against the fake service: the time is the manual
// clock's, so the waits after failures, the renewal and the keepalive are checked to the millisecond.
#include "cloud/realtime/soniox_session.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/server_fixture.h"
#include "fakes/cloud/soniox_kit.h"

namespace tavro::cloud {
namespace {

using fakes::RecordedMessage;
using fakes::ScriptedTokens;
using fakes::WsAction;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// audio_of: the messages hold at least `bytes` of audio (the writer thread sends them in its own time, beside
// other messages).
auto audio_of(std::size_t bytes) {
  // The threshold is captured by value because the predicate outlives this call. It is a lower
  // bound, so tests that need an exact total check equality after the wait.
  return [bytes](const std::vector<RecordedMessage>& messages) { return fakes::audio_bytes(messages) >= bytes; };
}

// Compared byte for byte with what the server recorded, so another key order or spacing would no
// longer match.
constexpr const char* kFinalize = R"({"type":"finalize"})";

// Everything a session touches lives here, and the tests steer it from outside: they advance the
// clock, push audio, write requests into the shared record and read the results back. A session
// itself is a local of the test body, so it is gone before the clock, the channel and the server
// are.
class SonioxSessionTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on a running
  // server.
  void SetUp() override { ASSERT_TRUE(kit_.start()); }

  fakes::FakeCloudServer& server() { return *kit_.server; }

  // Needs the started server, since the address is asked from it. The kit's roots replace the
  // default ones so that the server's test certificate is accepted.
  SonioxConfig config() const {
    SonioxConfig config = soniox_default_config();
    config.url = kit_.server->url("wss", fakes::kSonioxPath);
    config.roots = kit_.roots;
    return config;
  }

  // start: a session on `script` grants; the service answers each message with `answer` (nothing when empty).
  SonioxSession start(std::vector<TokenResult> script, SonioxConfig settings) {
    // Kept in the fixture so that tests can count the fetches. Each start puts a new script in
    // place, so a test that starts several sessions counts from zero for each.
    tokens = std::make_shared<ScriptedTokens>(clock, std::move(script));
    return soniox_start(std::move(settings), tokens, shared, log.callback(), clock);
  }
  SonioxSession start(std::vector<TokenResult> script) { return start(std::move(script), config()); }

  void serve(std::function<std::vector<WsAction>(const RecordedMessage&)> answer) {
    server().websocket(std::string(fakes::kSonioxPath), {.on_message = std::move(answer)});
  }

  // False means the loop is to end, as it does once `stop` is set.
  bool turn(SonioxSession& session) { return soniox_turn(session, rx); }

  // turns_until: turns until `done` holds (at most ten seconds of them).
  bool turns_until(SonioxSession& session, const std::function<bool()>& done) {
    // The manual clock is not advanced here, so a condition that depends on a wait running out
    // needs clock.advance first. `done` is asked once more after the loop, so the effect of the
    // last turn counts.
    for (int i = 0; i < 400 && !done(); ++i) turn(session);
    return done();
  }

  // `position` is the block's first sample on the session's timeline. The caller chooses it
  // freely, which is how a test leaves a gap. A failed ASSERT leaves only this helper, not the
  // test that called it.
  void push(std::uint64_t position, std::size_t samples) {
    ASSERT_TRUE(tx.send(AudioBlock{position, std::vector<float>(samples, 0.25f)}));
  }

  // Runs `read` under the shared lock and returns its result by value, so no reference into the
  // guarded state gets out. It serves for writes too, such as setting `finalize_to`.
  template <class Read>
  auto record(Read&& read) {
    std::lock_guard lock(shared->mutex);
    return read(shared->state);
  }

  std::vector<std::string> texts_received() const { return fakes::texts(kit_.server->messages()); }

  base::ManualClock clock;
  std::shared_ptr<ScriptedTokens> tokens;
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  fakes::StatusLog log;
  base::Sender<AudioBlock> tx;
  base::Receiver<AudioBlock> rx;

 private:
  fakes::ServerKit kit_;

 public:
  // The channel is unbounded because the test's thread both pushes and takes the turns that drain
  // it; with a bounded one, a push could be held up with nobody left to read.
  SonioxSessionTest() { std::tie(tx, rx) = base::unbounded_channel<AudioBlock>(); }
};

TEST_F(SonioxSessionTest, ConnectsWithTheBearerTokenAndTheStartMessage) {
  serve({});
  SonioxConfig settings = config();
  // The space before "ko" is deliberate: the start message below must carry the hint without it.
  settings.language_hints = {"en", " ko"};
  SonioxSession session = start({fakes::grant("secret-token", 3600)}, settings);
  ASSERT_TRUE(turn(session));
  ASSERT_TRUE(session.connection);
  ASSERT_TRUE(server().await_requests(1));
  EXPECT_EQ(server().requests().at(0).header("authorization"), "Bearer secret-token");
  EXPECT_EQ(server().requests().at(0).target, "/transcribe-websocket");
  ASSERT_TRUE(server().await_messages(1));
  // The whole text is compared, so this pins the ascending key order and the absence of white
  // space as well as the values.
  EXPECT_EQ(server().messages().at(0).data,
            R"({"audio_format":"pcm_s16le","enable_language_identification":true,"language_hints":["en","ko"],)"
            R"("model":"stt-rt-preview","num_channels":1,"sample_rate":16000})");
  EXPECT_EQ(record([](State& s) { return s.session; }), 1u);
  EXPECT_FALSE(record([](State& s) { return s.since; }));  // connected, not live
  // Opening a connection reports nothing; the healthy report comes with the first audio sent.
  EXPECT_TRUE(log.reports().empty());
}

TEST_F(SonioxSessionTest, AudioLeavesInStepsMappedBackToTheSessionsTimeline) {
  // Only audio is answered. The start message is a text message and must get no tokens, or results
  // would arrive before any sound.
  serve([](const RecordedMessage& message) {
    if (message.kind != RecordedMessage::Kind::Binary) return std::vector<WsAction>{};
    return std::vector<WsAction>{WsAction::text(
        fakes::tokens_message({fakes::final_token(" one", 150, 190), fakes::partial_token(" two", 250, 260)}))};
  });
  SonioxSession session = start({fakes::grant("t", 3600)});
  ASSERT_TRUE(turn(session));
  push(0, 1000);  // less than a step: kept
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(fakes::audio_bytes(server().messages()), 0u);
  // 1,000 + 600 samples make one full step of 1,600, which is 100 ms at 16 kHz.
  push(1000, 600);
  ASSERT_TRUE(turn(session));
  push(1600, 1600);
  ASSERT_TRUE(turn(session));
  // Samples 3,200 to 4,799 are never pushed, so from here on the stream's positions and the
  // session's differ by 1,600.
  push(4800, 1600);
  ASSERT_TRUE(turn(session));
  // Each pair is a stream position and the session position it stands for. The stream runs on
  // without a hole, so its sample 3,200 is the session's 4,800.
  EXPECT_EQ(session.segments, (std::vector<StreamSegment>{{0, 0}, {3200, 4800}}));
  // Three steps of 1,600 samples at two bytes each make 9,600 bytes.
  ASSERT_TRUE(server().await_messages_that(audio_of(3u * 3200)));
  EXPECT_EQ(fakes::audio_bytes(server().messages()), 3u * 3200);
  EXPECT_EQ(record([](State& s) { return s.since; }), 0u);
  // `sent` counts on the session's timeline, gap included: 4,800 + 1,600 = 6,400, although only
  // 4,800 samples went out.
  EXPECT_EQ(record([](State& s) { return s.sent; }), 6400u);
  // The answers to the last send: 150 ms is stream position 2,400 and so 2,400; 250 ms is 4,000 and so 5,600.
  ASSERT_TRUE(turns_until(session, [&] { return record([](State& s) { return s.finals.size() >= 3; }); }));
  // Each of the three audio messages is answered with one final, so the last of them belongs to
  // the third send.
  const Piece last_final = record([](State& s) { return s.finals.back(); });
  ASSERT_TRUE(last_final.span);
  EXPECT_EQ(*last_final.span, (std::pair<std::uint64_t, std::uint64_t>{2400, 3040}));
  ASSERT_TRUE(turns_until(session, [&] { return record([](State& s) { return !s.partial.empty(); }); }));
  const Piece partial = record([](State& s) { return s.partial.front(); });
  ASSERT_TRUE(partial.span);
  // The ends map as the starts do: 190 ms is sample 3,040, before the gap, and stays; 260 ms is
  // 4,160, which is 960 past the second segment's start and so becomes 4,800 + 960 = 5,760.
  EXPECT_EQ(*partial.span, (std::pair<std::uint64_t, std::uint64_t>{5600, 5760}));
  // The first good send reported healthy, once.
  EXPECT_EQ(log.reports(), std::vector<SonioxStatus>{fakes::healthy()});
}

TEST_F(SonioxSessionTest, AFinalizeIsSentOnceTheAwaitedAudioIsOutAndItsAnswerMakesTheResultsFinal) {
  // Only the finalize is answered, so any result in the record proves that it reached the service.
  serve([](const RecordedMessage& message) {
    if (message.data != kFinalize) return std::vector<WsAction>{};
    return std::vector<WsAction>{
        WsAction::text(fakes::tokens_message({fakes::final_token(" hi", 0, 40), fakes::marker("<fin>")}))};
  });
  SonioxSession session = start({fakes::grant("t", 3600)});
  ASSERT_TRUE(turn(session));
  // Half a step, which stays pending until something asks for it.
  push(0, 800);
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(fakes::audio_bytes(server().messages()), 0u);
  // Written as the handle would write it: final results are wanted up to sample 800.
  record([](State& s) { return s.finalize_to = 800; });
  ASSERT_TRUE(turn(session));  // the pending audio leaves at once, the finalize after it
  // The finalize leaves the writer after the audio: the server may hold the audio a moment before it.
  ASSERT_TRUE(server().await_messages_that([](const std::vector<RecordedMessage>& messages) {
    const std::vector<std::string> texts = fakes::texts(messages);
    return fakes::audio_bytes(messages) >= 1600 && !texts.empty() && texts.back() == kFinalize;
  }));
  EXPECT_EQ(fakes::audio_bytes(server().messages()), 1600u);
  EXPECT_EQ(record([](State& s) { return s.forced_to; }), 800u);
  // " hi" ends at 40 ms, which is sample 640, so reaching 800 takes the marker: it makes
  // everything the finalize covered final.
  ASSERT_TRUE(turns_until(session, [&] { return record([](State& s) { return s.final_to >= 800; }); }));
  // The marker itself is not stored as a piece.
  EXPECT_EQ(record([](State& s) { return s.finals.size(); }), 1u);

  // A second request within the finalize gap waits for it.
  push(800, 800);
  record([](State& s) { return s.finalize_to = 1600; });
  ASSERT_TRUE(turn(session));
  // Start message, audio, finalize, audio: the new audio leaves at once, and only the second
  // finalize is held back.
  ASSERT_TRUE(server().await_messages(4));
  // The gap is one second from the first finalize; the clock has stood still since then, so 999 ms
  // is still too early.
  clock.advance(999ms);
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(std::ranges::count(texts_received(), kFinalize), 1);
  clock.advance(1ms);
  ASSERT_TRUE(turn(session));
  ASSERT_TRUE(server().await_messages(5));
  EXPECT_EQ(std::ranges::count(texts_received(), kFinalize), 2);
}

TEST_F(SonioxSessionTest, FailuresWaitLongerEachTimeUntilANewConnection) {
  serve([](const RecordedMessage& message) {
    if (message.kind != RecordedMessage::Kind::Binary) return std::vector<WsAction>{};
    return std::vector<WsAction>{WsAction::text(R"({"error_code":503,"error_type":"busy"})")};
  });
  SonioxSession session = start({fakes::refused("token source: HTTP 503"), fakes::refused("token source: HTTP 500"),
                                 fakes::refused("token source: HTTP 503"), fakes::refused("token source: HTTP 503"),
                                 fakes::grant("t", 3600)});
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(tokens->fetches(), 1u);
  // The wait doubles with each failure: 30, 60, 120, 240 s. The fetch after the last one gets the
  // grant.
  for (const auto wait : {30s, 60s, 120s, 240s}) {
    SCOPED_TRACE(wait.count());
    clock.advance(wait - 1ms);
    ASSERT_TRUE(turn(session));
    // Counted after the early turn, so a fetch made a millisecond too soon would leave nothing for
    // the next turn and fail the check below.
    const std::size_t before = tokens->fetches();
    clock.advance(1ms);
    ASSERT_TRUE(turn(session));
    EXPECT_EQ(tokens->fetches(), before + 1);
  }
  ASSERT_TRUE(session.connection);
  // A full step, so that audio goes out and draws the service's error.
  push(0, 1600);
  ASSERT_TRUE(turn(session));
  ASSERT_TRUE(turns_until(session, [&] { return !session.connection; }));
  // Two failures of another text while failing were not reported; the first good send was.
  EXPECT_EQ(log.reports(),
            (std::vector<SonioxStatus>{fakes::failing("translation request: token source: HTTP 503"), fakes::healthy(),
                                       fakes::failing("translation request: soniox: error 503 busy")}));
  // The connection brought the wait back to 30 s.
  const std::size_t before = tokens->fetches();
  // Without the reset, the wait after 240 s would be longer than this one.
  clock.advance(30s - 1ms);
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(tokens->fetches(), before);
  clock.advance(1ms);
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(tokens->fetches(), before + 1);
}

TEST_F(SonioxSessionTest, TheWaitNeverGrowsBeyondTheLongest) {
  SonioxSession session = start({fakes::refused("token source: HTTP 503")});
  ASSERT_TRUE(turn(session));
  // Doubling 240 s would give 480 s, but the wait stops at 300 s and stays there.
  for (const auto wait : {30s, 60s, 120s, 240s, 300s, 300s}) {
    clock.advance(wait);
    ASSERT_TRUE(turn(session));
  }
  // One fetch in the first turn and one after each of the six waits. A wait longer than listed
  // would have left a turn without its fetch.
  EXPECT_EQ(tokens->fetches(), 7u);
  EXPECT_EQ(session.backoff, 300s);
}

TEST_F(SonioxSessionTest, AReplacementIsOpenedBeforeTheTokenEndsAndAShortGrantHalfWayThrough) {
  serve({});
  struct Case {
    std::uint64_t lifetime;
    base::Duration renew_from;
  };
  // In each of these cases the renewal comes at half the lifetime: 30 of 60 s, 10 of 20 s, 15 of
  // 30 s.
  for (const Case& c : std::vector<Case>{{60, 30s}, {20, 10s}, {30, 15s}}) {
    SCOPED_TRACE(c.lifetime);
    SonioxSession session = start({fakes::grant("t", c.lifetime)});
    ASSERT_TRUE(turn(session));
    ASSERT_TRUE(session.connection);
    clock.advance(c.renew_from - 1ms);
    // No time passes between these turns, so repeating them shows that turning alone does not
    // bring the renewal forward.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(turn(session));
    EXPECT_EQ(tokens->fetches(), 1u);
    clock.advance(1ms);
    ASSERT_TRUE(turn(session));
    EXPECT_EQ(tokens->fetches(), 2u);
    // The replacement is not replaced again on the next turns: a short grant does not flood the source.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(turn(session));
    EXPECT_EQ(tokens->fetches(), 2u);
    EXPECT_EQ(record([](State& s) { return s.session; }), 2u);
    soniox_leave(session);
    // The shared record outlives the case, and the next one expects its own connections to be
    // counted as 1 and 2.
    record([](State& s) { return s.session = 0; });
  }
}

TEST_F(SonioxSessionTest, AFailedRenewalKeepsTheConnectionUntilItsTimeEnds) {
  serve({});
  SonioxSession session = start({fakes::grant("t", 60), fakes::refused("token source: HTTP 503")});
  ASSERT_TRUE(turn(session));
  push(0, 1600);
  ASSERT_TRUE(turn(session));
  // Half of the 60 s grant: the renewal is tried and refused, while the old token still has 30 s
  // to run.
  clock.advance(30s);
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(tokens->fetches(), 2u);
  ASSERT_TRUE(session.connection);  // the failed replacement is not reported
  EXPECT_EQ(log.reports(), std::vector<SonioxStatus>{fakes::healthy()});
  clock.advance(30s - 1ms);  // the next renewal waits 30 s, beyond the end of the token
  // At 59.999 s the old connection still carries audio: two steps, 6,400 bytes in all.
  push(1600, 1600);
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(tokens->fetches(), 2u);
  ASSERT_TRUE(server().await_messages_that(audio_of(6400)));
  EXPECT_EQ(fakes::audio_bytes(server().messages()), 6400u);
  // The 60 s are over. Only now, with no connection left, does the failure reach the log.
  clock.advance(1ms);
  ASSERT_TRUE(turn(session));
  EXPECT_FALSE(session.connection);
  EXPECT_EQ(log.reports().back(), fakes::failing("translation request: soniox: the stream's time ended"));
  EXPECT_FALSE(record([](State& s) { return s.since; }));
}

TEST_F(SonioxSessionTest, AfterAReplacementThePendingAudioGoesFirstAndSetsSince) {
  serve({});
  SonioxSession session = start({fakes::grant("t1", 60), fakes::grant("t2", 60)});
  ASSERT_TRUE(turn(session));
  push(0, 1600);
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(record([](State& s) { return s.since; }), 0u);
  push(1600, 800);  // pending
  ASSERT_TRUE(turn(session));
  clock.advance(30s);
  ASSERT_TRUE(turn(session));  // replaced
  ASSERT_TRUE(server().await_connections(2));
  EXPECT_EQ(record([](State& s) { return s.session; }), 2u);
  EXPECT_FALSE(record([](State& s) { return s.since; }));
  // With the 800 samples pending from before the replacement this fills a step, which begins at
  // 1,600 and not at 2,400.
  push(2400, 800);
  ASSERT_TRUE(turn(session));
  EXPECT_EQ(record([](State& s) { return s.since; }), 1600u);
  // The new connection starts its own stream at 0, so the segments of the old one are gone.
  EXPECT_EQ(session.segments, (std::vector<StreamSegment>{{0, 1600}}));
  // Four on the first connection (start, audio, the empty text, close) and two on the second
  // (start, audio).
  ASSERT_TRUE(server().await_messages(6));
  const auto messages = server().messages();
  // The connection numbers tell apart which messages went over which of the two streams.
  const std::size_t first = server().requests().at(0).connection;
  const std::size_t second = server().requests().at(1).connection;
  EXPECT_EQ(fakes::audio_bytes(messages, second), 3200u);
  // The old connection was told the audio ended, then closed.
  EXPECT_EQ(fakes::texts(messages, first).back(), "");
  EXPECT_EQ(server().requests().at(1).header("authorization"), "Bearer t2");
}

TEST_F(SonioxSessionTest, AnIdleConnectionIsKeptAlive) {
  serve({});
  SonioxSession session = start({fakes::grant("t", 3600)});
  ASSERT_TRUE(turn(session));
  clock.advance(10s - 1ms);
  ASSERT_TRUE(turn(session));
  clock.advance(1ms);
  ASSERT_TRUE(turn(session));
  ASSERT_TRUE(server().await_messages(2));
  // The first text is compared with itself; what this pins is that exactly one message followed
  // it, the keepalive.
  EXPECT_EQ(texts_received(), (std::vector<std::string>{texts_received().front(), R"({"type":"keepalive"})"}));
}

TEST_F(SonioxSessionTest, TheServiceEndingTheStreamIsAFailureWhateverItSaid) {
  serve([](const RecordedMessage& message) {
    if (message.kind != RecordedMessage::Kind::Binary) return std::vector<WsAction>{};
    // The final token comes in the same message as the end of the stream, and it is discarded with
    // it, as the empty `finals` below shows.
    return std::vector<WsAction>{
        WsAction::text(R"({"finished":true,"tokens":[{"text":" hi","start_ms":0,"end_ms":50,"is_final":true}]})")};
  });
  SonioxSession session = start({fakes::grant("t", 3600)});
  ASSERT_TRUE(turn(session));
  push(0, 1600);
  ASSERT_TRUE(turns_until(session, [&] { return !session.connection; }));
  EXPECT_EQ(record([](State& s) { return s.finals.size(); }), 0u);
  EXPECT_EQ(log.reports().back(), fakes::failing("translation request: soniox: the stream finished"));
  // A finished stream is treated like any other failure, so the next connection comes after the
  // first wait of 30 s.
  clock.advance(30s);
  ASSERT_TRUE(turn(session));
  EXPECT_TRUE(session.connection);
}

TEST_F(SonioxSessionTest, AnEndBeforeAnyFinalIsNeverQueued) {
  // The first marker has no final piece before it and so no position to end at; the second follows
  // " hi".
  serve([](const RecordedMessage& message) {
    if (message.kind != RecordedMessage::Kind::Binary) return std::vector<WsAction>{};
    return std::vector<WsAction>{
        WsAction::text(fakes::tokens_message({fakes::marker("<end>")})),
        WsAction::text(fakes::tokens_message({fakes::final_token(" hi", 0, 50), fakes::marker("<end>")}))};
  });
  SonioxSession session = start({fakes::grant("t", 3600)});
  ASSERT_TRUE(turn(session));
  push(0, 1600);
  ASSERT_TRUE(turns_until(session, [&] { return record([](State& s) { return !s.endpoints.empty(); }); }));
  // 50 ms is sample 800. Messages are read in order, so the lone marker had been handled by then
  // and left no entry.
  EXPECT_EQ(record([](State& s) { return s.endpoints; }), (std::deque<std::uint64_t>{800}));
}

TEST_F(SonioxSessionTest, ARefusedUpgradeFailsWithoutTheToken) {
  server().answer(std::string(fakes::kSonioxPath), {.status = 401});
  SonioxSession session = start({fakes::grant("secret-token", 3600)});
  ASSERT_TRUE(turn(session));
  EXPECT_FALSE(session.connection);
  ASSERT_EQ(log.reports().size(), 1u);
  // A report without a failure text becomes an empty string here and fails the comparison below
  // instead of throwing.
  const std::string failure = log.reports()[0].failure.value_or("");
  EXPECT_EQ(failure, "translation request: stream: HTTP 401");
  EXPECT_THAT(failure, Not(HasSubstr("secret-token")));
}

TEST_F(SonioxSessionTest, APlainWsAddressIsRefusedBeforeTheTokenTravels) {
  serve({});
  SonioxConfig settings = config();
  settings.url = server().url("ws", fakes::kSonioxPath);
  SonioxSession session = start({fakes::grant("secret-token", 3600)}, settings);
  ASSERT_TRUE(turn(session));
  EXPECT_FALSE(session.connection);
  EXPECT_EQ(log.reports(), std::vector<SonioxStatus>{
                               fakes::failing("translation request: stream: an authorization is sent only over wss")});
  // The refusal comes before a TCP connection is opened, so no header can have left.
  EXPECT_EQ(server().connections(), 0u);
}

TEST_F(SonioxSessionTest, AudioWithoutAConnectionIsDropped) {
  serve({});
  SonioxSession session = start({fakes::refused("token source: HTTP 503"), fakes::grant("t", 3600)});
  push(0, 800);
  ASSERT_TRUE(turn(session));
  // Audio that arrives while there is no connection is not saved up for the next one.
  EXPECT_TRUE(session.pending.empty());
  clock.advance(30s);
  push(800, 800);
  // One turn both reconnects and takes the block, so this block is kept. `pending_start` at 800
  // shows that the first one did not come back.
  ASSERT_TRUE(turn(session));
  ASSERT_TRUE(session.connection);
  EXPECT_EQ(session.pending.size(), 800u);
  EXPECT_EQ(session.pending_start, 800u);
}

TEST_F(SonioxSessionTest, LeavingEndsTheAudioAndClosesTheStream) {
  serve({});
  SonioxSession session = start({fakes::grant("t", 3600)});
  ASSERT_TRUE(turn(session));
  push(0, 1600);
  ASSERT_TRUE(turn(session));
  shared->stop = true;
  // The turn only says that the loop is over; the leave after it clears `since`.
  EXPECT_FALSE(turn(session));
  soniox_leave(session);
  EXPECT_FALSE(record([](State& s) { return s.since; }));
  // Start message, audio, the empty text that ends the audio, close. The empty text has to come
  // before the close.
  ASSERT_TRUE(server().await_messages(4));
  const auto messages = server().messages();
  EXPECT_EQ(messages[2].kind, RecordedMessage::Kind::Text);
  EXPECT_EQ(messages[2].data, "");
  EXPECT_EQ(messages[3].kind, RecordedMessage::Kind::Close);
  EXPECT_EQ(log.reports(), std::vector<SonioxStatus>{fakes::healthy()});  // leaving reports nothing
}

TEST_F(SonioxSessionTest, TheLoopEndsWhenTheAudioSendersAreGone) {
  SonioxSession session = start({fakes::refused("token source: HTTP 503")});
  // With the only sender gone the channel is closed, and that alone must end the loop, since
  // `stop` is never set.
  tx.reset();
  // Runs on the test's thread and returns only when the loop ends. The single fetch below shows
  // that a turn was still taken.
  soniox_run(std::move(session), rx);
  EXPECT_EQ(tokens->fetches(), 1u);
}

}  // namespace
}  // namespace tavro::cloud
