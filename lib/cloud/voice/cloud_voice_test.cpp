/*
 * Runs cloud_voice_speak end to end against a scripted websocket server, with a token source and a
 * clock that the tests control. A test usually registers the service's answers with serve, builds
 * the voice with make and then speaks; speak dereferences the voice, so make has to come first.
 * Samples travel from the scripted messages through the voice into the sink, which appends them to
 * `blocks`, while the server records what it was sent. Deadlines, rests and token expiry are
 * reached by advancing the clock, not by waiting. A second make replaces the voice and its token
 * source but keeps the server's records and `blocks`.
 */
#include "cloud/voice/cloud_voice.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "cloud/pcm16.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::cloud {
namespace {

using namespace std::chrono_literals;
using fakes::RecordedMessage;
using fakes::WsAction;
using nlohmann::json;
using ::testing::ElementsAre;

// FakeVoiceTokens: hands out its grants in turn, the last one repeated.
class FakeVoiceTokens final : public VoiceTokenSource {
 public:
  // The list must not be empty: with no grants the first fetch_voice throws from at().
  explicit FakeVoiceTokens(std::vector<VoiceTokenResult> grants) : grants_(std::move(grants)) {}
  // The post-increment gives each call its own index, capped at the last grant: with one grant,
  // fetches 0 and 1 both read index 0. The counter is atomic because some tests speak on other
  // threads.
  VoiceTokenResult fetch_voice() override {
    const std::size_t n = fetches_++;
    return grants_.at(std::min(n, grants_.size() - 1));
  }
  std::size_t fetches() const { return fetches_.load(); }

 private:
  std::vector<VoiceTokenResult> grants_;
  std::atomic<std::size_t> fetches_{0};
};

// kSpeech: nine samples across the whole range, as the service sends them (16-bit little-endian).
const std::vector<std::int16_t> kSpeech = {-32768, -20000, -1, 0, 1, 255, 256, 20000, 32767};

// Writes the low byte first by shifting, whatever the byte order of the host: -20000 is 0xB1E0 and
// becomes E0 B1. The nine samples make 18 bytes, the figure behind the chunk sizes in the tests
// below.
std::string speech_bytes() {
  std::string bytes;
  for (const std::int16_t sample : kSpeech) {
    const auto value = static_cast<std::uint16_t>(sample);
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  }
  return bytes;
}

// `extra` adds members such as isFinal to the same message; the context and the audio are set
// after it and would replace members of the same name.
WsAction audio(std::string_view context, std::string_view bytes, json extra = json::object()) {
  extra["contextId"] = context;
  extra["audio"] = base::base64_encode(bytes);
  return WsAction::text(extra.dump());
}

// An end without any audio member, so on its own it gives the reader nothing to play.
WsAction final_of(std::string_view context) {
  return WsAction::text(json{{"contextId", context}, {"isFinal", true}}.dump());
}

// spoken_whole: the caption's speech in one chunk, then its end.
std::vector<WsAction> spoken_whole(const std::string& context) {
  return {audio(context, speech_bytes()), final_of(context)};
}

// Fixture that joins the server, the clock, the token source and the voice under test. Its helpers
// work on the members at the bottom, so a test that loops over several cases has to clear `blocks`
// itself.
class CloudVoiceTest : public fakes::ServerFixture {
 protected:
  // The token and the model hold "+", "/" and a space so that the address test sees them escaped.
  // Voices exist for en and ko only, which makes pt the language without a voice.
  VoiceToken grant(std::uint64_t seconds = 300) const {
    return {.token = "tok+en/1",
            .endpoint = server().url("wss", ""),
            .model = "m 1",
            .voices = {{"en", "voiceEn"}, {"ko", "voiceKo"}},
            .seconds = seconds};
  }

  // serve: the synthesis service for `voice_id`; `caption` answers each caption once its context is closed,
  // from the context's id and the connection's number.
  using Caption = std::function<std::vector<WsAction>(const std::string& context, std::size_t connection)>;
  // The text and flush messages get no answer; speech starts with close_context, the caption's
  // third message. The failure test calls this again for the same voice to swap the answer in the
  // middle of a run.
  void serve(const std::string& voice_id, Caption caption) {
    server().websocket("/v1/text-to-speech/" + voice_id + "/multi-stream-input",
                       {.on_message = [caption](const RecordedMessage& message) -> std::vector<WsAction> {
                         // Parsing without exceptions turns bad input into a value that is not an
                         // object, which the next line skips. {"close_socket":true} is skipped as
                         // well, since it has no close_context.
                         const json value = json::parse(message.data, nullptr, false);
                         if (!value.is_object() || !value.contains("close_context")) return {};
                         return caption(value.at("context_id").get<std::string>(), message.connection);
                       }});
  }

  // Gives a fresh voice, so a rest or a connection left by an earlier one does not carry over. The
  // token source is shared with the voice so that the test can still count its fetches, and
  // config.roots is always replaced by the fixture's.
  CloudVoice& make(std::vector<VoiceTokenResult> grants, CloudVoiceConfig config = {}) {
    tokens = std::make_shared<FakeVoiceTokens>(std::move(grants));
    config.roots = roots();
    voice = std::make_unique<CloudVoice>(tokens, std::move(config), clock);
    return *voice;
  }
  CloudVoice& make() { return make({grant()}); }

  CloudVoiceOutcome speak(std::string_view text, std::string_view language = "en-US", double speed = 1.0) {
    // The block is only a view of samples that live for the length of the sink call, hence the
    // copy. The lock is needed because speak also runs on other threads.
    return cloud_voice_speak(*voice, text, language, speed, [this](std::span<const float> block) {
      std::lock_guard lock(blocks_mutex);
      blocks.emplace_back(block.begin(), block.end());
    });
  }

  // speak_while_time_moves: speaks on another thread; once the caption's messages have reached the service,
  // moves the clock by `step` until the call returns. Answers the outcome and how far the clock moved.
  // With `after_speech`, the clock moves only once the first samples have reached the sink.
  std::pair<CloudVoiceOutcome, base::Duration> speak_while_time_moves(base::Duration step, bool after_speech = false) {
    auto spoken = std::async(std::launch::async, [this] { return speak("Hello"); });
    // The three messages are the caption's text, flush and close_context. Waiting for them keeps
    // the clock still during the token fetch and the handshake, so that only the reading phase
    // sees time move.
    EXPECT_TRUE(server().await_messages(3));
    // Without this wait the clock could pass the four-second first-audio deadline before the first
    // chunk is read: at 250 ms a step that takes 16 steps, about 80 ms of real time. The loop also
    // ends if the call returns early, so a failure cannot hang the test.
    while (after_speech && spoken.wait_for(5ms) != std::future_status::ready) {
      std::lock_guard lock(blocks_mutex);
      if (!blocks.empty()) break;
    }
    // Each pass of the next loop waits up to 5 ms of real time and then advances the clock, so
    // four seconds in 100 ms steps take about 40 passes. The clock runs on until the call has
    // returned, so the distance can exceed the deadline; tests should check it with bounds, not
    // for equality.
    const base::SteadyTime start = clock.now();
    while (spoken.wait_for(5ms) != std::future_status::ready) clock.advance(step);
    return {spoken.get(), clock.now() - start};
  }

  // texts: the data messages the service received, in order.
  std::vector<std::string> texts() const {
    // Covers every connection of the test, and includes the close_socket message of a replaced
    // connection.
    std::vector<std::string> out;
    for (const RecordedMessage& message : server().messages()) {
      if (message.kind == RecordedMessage::Kind::Text) out.push_back(message.data);
    }
    return out;
  }
  // contexts: the context of each caption's first message.
  std::vector<std::string> contexts() const {
    std::vector<std::string> out;
    for (const std::string& text : texts()) {
      const json value = json::parse(text);
      // Only the first of a caption's three messages has "text", so each attempt gives one entry;
      // a retried caption appears twice, under two ids.
      if (value.contains("text")) out.push_back(value.at("context_id"));
    }
    return out;
  }
  // Joins the blocks, which hides where the chunks were cut. It reads without the lock, so call it
  // only once no thread is speaking.
  std::vector<float> all_samples() const {
    std::vector<float> out;
    for (const auto& block : blocks) out.insert(out.end(), block.begin(), block.end());
    return out;
  }

  std::shared_ptr<FakeVoiceTokens> tokens;
  std::unique_ptr<CloudVoice> voice;
  // Guards `blocks` while a caption is being spoken; the tests read it without the lock after
  // speak has returned or the threads have been joined.
  std::mutex blocks_mutex;
  // One entry for each sink call, in order of arrival, growing over all captions until a test
  // clears it.
  std::vector<std::vector<float>> blocks;
};

TEST(CloudVoiceError, DisplaysEachKind) {
  const struct {
    CloudVoiceError error;
    const char* text;
  } cases[] = {
      {CloudVoiceError::no_voice("pt"), "no cloud voice for pt"},
      {CloudVoiceError::not_tried(), "cloud voice not tried now"},
      {CloudVoiceError::failed("HTTP 401"), "cloud voice: HTTP 401"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.text);
    EXPECT_EQ(cloud_voice_state_fmt(std::unexpected(c.error)), c.text);
  }
  // The empty braces make a successful outcome, the one case without an error to display.
  EXPECT_EQ(cloud_voice_state_fmt({}), "spoken");
}

// Checks the exact wire format and the reuse of the connection. "en-US" and "EN" both reduce to
// the key en, so the second caption needs no new token; speeds 2.0 and 0.5 are clamped to 1.2 and
// 0.7.
TEST_F(CloudVoiceTest, SpeaksCaptionsAsContextsOfOneConnection) {
  serve("voiceEn", [](const std::string& context, std::size_t) { return spoken_whole(context); });
  make();
  ASSERT_TRUE(speak("  Hello  ", "en-US", 2.0));
  ASSERT_TRUE(speak("Bye", "EN", 0.5));

  // The JSON library keeps object keys sorted, which is why close_context comes before context_id
  // although text and flush come after it.
  EXPECT_THAT(texts(),
              ElementsAre(R"({"context_id":"c1","text":"Hello ","voice_settings":{"speed":1.2}})",
                          R"({"context_id":"c1","flush":true})", R"({"close_context":true,"context_id":"c1"})",
                          R"({"context_id":"c2","text":"Bye ","voice_settings":{"speed":0.7}})",
                          R"({"context_id":"c2","flush":true})", R"({"close_context":true,"context_id":"c2"})"));
  EXPECT_EQ(server().connections(), 1u);
  EXPECT_EQ(tokens->fetches(), 1u);
  ASSERT_FALSE(server().requests().empty());
  // Shows the escaping: "m 1" becomes m%201 and "tok+en/1" becomes tok%2Ben%2F1.
  EXPECT_EQ(server().requests().at(0).target,
            "/v1/text-to-speech/voiceEn/multi-stream-input?model_id=m%201&output_format=pcm_24000"
            "&inactivity_timeout=180&single_use_token=tok%2Ben%2F1");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], pcm16_to_float(kSpeech));
}

// The samples reach the sink as each message arrives, an odd byte carried to the next chunk, and equal the
// service's PCM sample for sample.
TEST_F(CloudVoiceTest, ChunksOfAnyLengthGiveTheServicesSamples) {
  // The 18 bytes are cut into 3, 5 and 10. The first chunk gives one sample and leaves a byte;
  // that byte and the next five give three samples; the last ten give five. The last chunk also
  // carries isFinal, so its audio has to be delivered before the caption ends.
  serve("voiceEn", [](const std::string& context, std::size_t) {
    const std::string bytes = speech_bytes();
    return std::vector<WsAction>{audio(context, bytes.substr(0, 3)), audio(context, bytes.substr(3, 5)),
                                 audio(context, bytes.substr(8), {{"isFinal", true}})};
  });
  make();
  ASSERT_TRUE(speak("Hello"));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].size(), 1u);
  EXPECT_EQ(blocks[1].size(), 3u);
  EXPECT_EQ(all_samples(), pcm16_to_float(kSpeech));
}

TEST_F(CloudVoiceTest, AnotherContextsMessagesAreIgnored) {
  // The caption here is c1. If c9 were not filtered out, its samples would be played, and its end
  // or its error would finish the caption too early. The text that is not JSON must be skipped
  // without failing the caption.
  serve("voiceEn", [](const std::string& context, std::size_t) {
    return std::vector<WsAction>{audio("c9", speech_bytes()),
                                 final_of("c9"),
                                 WsAction::text(R"({"context_id":"c9","error":"not yours"})"),
                                 WsAction::text("not json"),
                                 audio(context, speech_bytes()),
                                 final_of(context)};
  });
  make();
  ASSERT_TRUE(speak("Hello"));
  EXPECT_EQ(all_samples(), pcm16_to_float(kSpeech));
}

// Each case fails once and then checks the rest that follows: refused at 59 s, tried again at 60
// s. A new voice for each case keeps the rest of the previous one out of the way.
TEST_F(CloudVoiceTest, FailuresOfACaptionAreWordedAndRestTheVoice) {
  struct Case {
    const char* name;
    std::vector<WsAction> (*answer)(const std::string& context);
    const char* text;
    std::size_t samples;
  };
  const Case cases[] = {
      {"final before audio", [](const std::string& c) { return std::vector<WsAction>{final_of(c)}; },
       "cloud voice: no speech for the caption", 0},
      {"provider error", [](const std::string&) { return std::vector<WsAction>{WsAction::text(R"({"error":"x"})")}; },
       "cloud voice: the provider reported an error", 0},
      {"speech that is not base64",
       [](const std::string& c) {
         // The "*" is outside the base64 alphabet, so the decoder refuses the chunk and no sample
         // reaches the sink.
         return std::vector<WsAction>{WsAction::text(json{{"contextId", c}, {"audio", "AQ*="}}.dump())};
       },
       "cloud voice: speech that is not base64", 0},
      {"closed by the service",
       [](const std::string& c) {
         return std::vector<WsAction>{audio(c, speech_bytes()), WsAction::close(1008, "policy")};
       },
       "cloud voice: the connection closed (1008)", kSpeech.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    blocks.clear();
    auto answer = c.answer;
    serve("voiceEn", [answer](const std::string& context, std::size_t) { return answer(context); });
    make();
    auto outcome = speak("Hello");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(cloud_voice_state_fmt(outcome), c.text);
    EXPECT_EQ(all_samples().size(), c.samples) << "samples delivered before a failure stay delivered";

    // The refused call at 59 s must not lengthen the rest, since the call one second later is
    // expected to speak.
    clock.advance(59s);
    EXPECT_EQ(cloud_voice_state_fmt(speak("Hello")), "cloud voice not tried now");
    serve("voiceEn", [](const std::string& context, std::size_t) { return spoken_whole(context); });
    clock.advance(1s);
    EXPECT_TRUE(speak("Hello")) << "the rest is over";
  }
}

TEST_F(CloudVoiceTest, AnErrorReportBesideSpeechIsNotAFailure) {
  // A "message" text counts as a failure only in a message with neither audio nor isFinal; here it
  // comes with audio, so the speech is played as usual.
  serve("voiceEn", [](const std::string& context, std::size_t) {
    return std::vector<WsAction>{audio(context, speech_bytes(), {{"message", "x"}}), final_of(context)};
  });
  make();
  EXPECT_TRUE(speak("Hello"));
}

TEST_F(CloudVoiceTest, NoSpeechWithinFourSecondsFails) {
  // The service takes the caption and stays silent, so only the clock can end the call. The upper
  // bound of 20 s tells the first-audio deadline from the caption's.
  serve("voiceEn", [](const std::string&, std::size_t) { return std::vector<WsAction>{}; });
  make();
  auto [outcome, moved] = speak_while_time_moves(100ms);
  EXPECT_EQ(cloud_voice_state_fmt(outcome), "cloud voice: no speech in time");
  EXPECT_GE(moved, 4s);
  EXPECT_LT(moved, 20s) << "the first-audio deadline, not the caption's";
}

TEST_F(CloudVoiceTest, SpeechThatNeverEndsFailsAfterTwentySeconds) {
  serve("voiceEn", [](const std::string& context, std::size_t) {
    std::vector<WsAction> endless;
    // The waits alone spread the chunks over ten seconds of real time, while 20 s on the clock at
    // 250 ms a step pass in about 80 steps of 5 ms. Speech is therefore still arriving when the
    // deadline ends the caption.
    for (int i = 0; i < 2000; ++i) {
      endless.push_back(audio(context, speech_bytes()));
      endless.push_back(WsAction::wait(5ms));
    }
    return endless;
  });
  make();
  auto [outcome, moved] = speak_while_time_moves(250ms, /*after_speech=*/true);
  EXPECT_EQ(cloud_voice_state_fmt(outcome), "cloud voice: no speech in time");
  EXPECT_GE(moved, 20s) << "speech keeps the first-audio deadline away";
  EXPECT_FALSE(blocks.empty());
}

TEST_F(CloudVoiceTest, ALanguageWithoutAVoiceAsksForOneTokenOnly) {
  serve("voiceEn", [](const std::string& context, std::size_t) { return spoken_whole(context); });
  make();
  // The first call fetches a token, learns its voices and stops before connecting. The second is
  // answered from the learned voices, so the fetch count stays at one.
  EXPECT_EQ(cloud_voice_state_fmt(speak("Olá", "pt-BR")), "no cloud voice for pt");
  EXPECT_EQ(cloud_voice_state_fmt(speak("Olá", "pt-BR")), "no cloud voice for pt");
  EXPECT_EQ(tokens->fetches(), 1u);
  EXPECT_EQ(server().connections(), 0u);
  EXPECT_TRUE(speak("Hello")) << "a missing voice does not rest the voice";
}

TEST_F(CloudVoiceTest, AConfiguredVoiceWinsOverTheTokens) {
  // Only "mine" is served, while the token offers voiceKo for ko, so success shows that the
  // configured id was used.
  serve("mine", [](const std::string& context, std::size_t) { return spoken_whole(context); });
  make({grant()}, {.voices = {{"ko", "mine"}}});
  EXPECT_TRUE(speak("안녕하세요", "ko-KR"));
}

TEST_F(CloudVoiceTest, AConnectionWhoseTokenEndsSoonIsReplaced) {
  serve("voiceEn", [](const std::string& context, std::size_t) { return spoken_whole(context); });
  // The single grant is handed out again on the second fetch, and its 30 s count anew from that
  // moment.
  make({grant(30)});
  ASSERT_TRUE(speak("One"));
  clock.advance(19s);
  ASSERT_TRUE(speak("Two"));  // 11 s left: reused
  EXPECT_EQ(server().connections(), 1u);
  clock.advance(1s);
  ASSERT_TRUE(speak("Three"));  // 10 s left: a new token and connection
  EXPECT_EQ(server().connections(), 2u);
  EXPECT_EQ(tokens->fetches(), 2u);
  // The replaced connection is told to close before the new one takes over.
  EXPECT_THAT(texts(), ::testing::Contains(R"({"close_socket":true})"));
}

TEST_F(CloudVoiceTest, AReusedConnectionThatBrokeIsRetriedOnceAsANewContext) {
  // Connections count from 1. "Two" goes out as c2 on the first connection, which drops before any
  // speech, and is then spoken as c3 on a second one.
  serve("voiceEn", [](const std::string& context, std::size_t connection) {
    if (connection == 1 && context != "c1") return std::vector<WsAction>{WsAction::drop()};
    return spoken_whole(context);
  });
  make();
  ASSERT_TRUE(speak("One"));
  auto second = speak("Two");
  ASSERT_TRUE(second) << cloud_voice_state_fmt(second);
  EXPECT_THAT(contexts(), ElementsAre("c1", "c2", "c3"));
  EXPECT_EQ(server().connections(), 2u);
}

TEST_F(CloudVoiceTest, OpeningFailuresAreWordedWithoutTheToken) {
  struct Case {
    const char* name;
    std::string endpoint;
    const char* text;
  };
  // For the first case the three letters "wss" are cut off and "ws" is put in front, which leaves
  // the same host and port under the plain scheme.
  const Case cases[] = {
      {"plain websocket", "ws" + server().url("wss", "").substr(3), "cloud voice: unusable endpoint"},
      {"no address", "wss://", "cloud voice: no host"},
      {"refused upgrade", server().url("wss", ""), "cloud voice: HTTP 401"},
  };
  server().answer("/v1/text-to-speech/voiceEn/multi-stream-input", {.status = 401});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceToken token = grant();
    token.endpoint = c.endpoint;
    // Every case needs its own voice; otherwise the rest after the first failure would answer for
    // the others.
    make({token});
    auto outcome = speak("Hello");
    EXPECT_EQ(cloud_voice_state_fmt(outcome), c.text);
    EXPECT_EQ(cloud_voice_state_fmt(outcome).find("tok"), std::string::npos);
  }
  // Kept out of the loop because this text itself contains "tok", which the check above forbids.
  make({std::unexpected(std::string("token source: HTTP 403"))});
  EXPECT_EQ(cloud_voice_state_fmt(speak("Hello")), "cloud voice: token source: HTTP 403");
}

// Two threads share one voice: each caption is spoken whole before the other begins.
TEST_F(CloudVoiceTest, CallsFromTwoThreadsAreServedOneAfterTheOther) {
  // Each caption comes as 6 bytes and, 10 ms later, 12 bytes, that is 3 and 6 samples. Served in
  // turn, the blocks measure 3, 6, 3, 6; captions that overlapped could put the second one's 3
  // right after the first.
  serve("voiceEn", [](const std::string& context, std::size_t) {
    const std::string bytes = speech_bytes();
    return std::vector<WsAction>{audio(context, bytes.substr(0, 6)), WsAction::wait(10ms),
                                 audio(context, bytes.substr(6)), final_of(context)};
  });
  make();
  std::vector<std::thread> threads;
  std::atomic<int> spoken{0};
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      if (speak("Hello")) ++spoken;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(spoken.load(), 2);
  EXPECT_THAT(contexts(), ElementsAre("c1", "c2"));
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].size(), 3u);
  EXPECT_EQ(blocks[1].size(), 6u) << "the first caption's speech comes whole before the second's";
}

}  // namespace
}  // namespace tavro::cloud
