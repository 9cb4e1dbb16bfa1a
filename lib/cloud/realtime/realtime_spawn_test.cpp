// The handle and its session thread together against the fake service: spoken audio in, the scripted pieces
// out on the session's timeline, and a drop that never hangs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "base/thread.h"
#include "cloud/realtime/realtime.h"
#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/server_fixture.h"
#include "fakes/cloud/soniox_kit.h"
#include "vad/testing/speech.h"

namespace tavro::cloud {
namespace {

using fakes::RecordedMessage;
using fakes::WsAction;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::Not;

constexpr std::uint64_t kSessionStart = 10 * 16000;  // the stretch begins 10 s into the session

// eventually: whether `done` holds within ten seconds of real time (another thread's progress, no timer rule).
bool eventually(const std::function<bool()>& done) { return base::testing::eventually(done, std::chrono::seconds(10)); }

class RealtimeSpawnTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kit_.start()); }

  SonioxConfig config() const {
    SonioxConfig config = soniox_default_config();
    config.url = kit_.server->url("wss", fakes::kSonioxPath);
    config.roots = kit_.roots;
    config.language_hints = {"en", "ko"};
    return config;
  }

  Realtime spawn(SonioxConfig settings) {
    tokens = std::make_shared<fakes::ScriptedTokens>(base::system_clock(),
                                                     std::vector<TokenResult>{fakes::grant("t0k3n", 3600)});
    return realtime_spawn(std::move(settings), tokens, log.callback());
  }

  // push: `samples` in blocks of 100 ms from `position` on.
  static void push(Realtime& handle, std::uint64_t position, const std::vector<float>& samples) {
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
      const std::size_t n = std::min<std::size_t>(1600, samples.size() - at);
      soniox_samples(handle, position + at, std::span(samples).subspan(at, n));
    }
  }

  fakes::FakeCloudServer& server() { return *kit_.server; }

  // slow_reader: another server whose sockets take 4 KiB at a time.
  std::unique_ptr<fakes::FakeCloudServer> slow_reader() const {
    return fakes::started_server({.certificate = kit_.certificates.local, .receive_buffer = 4096});
  }

  std::shared_ptr<fakes::ScriptedTokens> tokens;
  fakes::StatusLog log;

 private:
  fakes::ServerKit kit_;
};

TEST_F(RealtimeSpawnTest, ASpokenSentenceComesBackOnTheSessionsTimelineWithItsCutPoint) {
  auto spoken = vad::testing::spoken_samples("The meeting starts now.", {.lead_s = 0.5, .tail_s = 0.5});
  if (!spoken) GTEST_SKIP() << spoken.error().message;
  const std::vector<float>& samples = *spoken;
  const std::uint64_t onset_ms = vad::testing::speech_onset(samples) / 16;
  const std::uint64_t spoken_ms = samples.size() / 16 - 500;  // the speech ends where the tail begins
  ASSERT_GT(spoken_ms, onset_ms + 400);
  const std::uint64_t step_ms = (spoken_ms - onset_ms) / 4;
  const std::vector<nlohmann::json> sentence = {
      fakes::final_token(" The", onset_ms, onset_ms + step_ms),
      fakes::final_token(" meeting", onset_ms + step_ms, onset_ms + 2 * step_ms),
      fakes::final_token(" starts", onset_ms + 2 * step_ms, onset_ms + 3 * step_ms),
      fakes::final_token(" now", onset_ms + 3 * step_ms, spoken_ms - 40),
      fakes::final_token(".", spoken_ms - 40, spoken_ms),
      fakes::marker("<end>"),
  };
  // The service recognises the sentence once the speech's audio is in, and answers a finalize.
  auto received = std::make_shared<std::size_t>(0);
  auto recognised = std::make_shared<bool>(false);
  server().websocket(std::string(fakes::kSonioxPath), {.on_message = [=](const RecordedMessage& message) {
                       std::vector<WsAction> answer;
                       if (message.kind == RecordedMessage::Kind::Binary) *received += message.data.size() / 2;
                       if (!*recognised && *received >= spoken_ms * 16) {
                         *recognised = true;
                         answer.push_back(WsAction::text(fakes::tokens_message(sentence)));
                       }
                       if (message.data == R"({"type":"finalize"})") {
                         answer.push_back(WsAction::text(
                             fakes::tokens_message({fakes::marker("<fin>")}, static_cast<std::int64_t>(spoken_ms))));
                       }
                       return answer;
                     }});

  Realtime handle = spawn(config());
  const std::uint64_t end = kSessionStart + samples.size();
  push(handle, kSessionStart, samples);
  ASSERT_TRUE(eventually([&] { return soniox_is_live(handle); }));
  const std::uint64_t sentence_end = kSessionStart + spoken_ms * 16;
  ASSERT_TRUE(eventually([&] { return soniox_cut_point(handle, kSessionStart, end).has_value(); }));
  EXPECT_EQ(soniox_cut_point(handle, kSessionStart, end), sentence_end);

  auto words = soniox_words(handle, kSessionStart, end, true);
  ASSERT_TRUE(words);
  std::vector<std::string> texts;
  for (const Piece& piece : *words) texts.push_back(piece.text);
  EXPECT_EQ(texts, (std::vector<std::string>{" The", " meeting", " starts", " now", "."}));
  ASSERT_EQ(words->size(), 5u);
  ASSERT_TRUE(words->front().span);
  EXPECT_EQ(words->front().span->first, kSessionStart + onset_ms * 16);
  EXPECT_EQ(words->back().at, sentence_end);
  EXPECT_EQ(words->back().language, "en");
  // Every sample reached the service: the rest of the speech left at once for the finalize.
  EXPECT_EQ(fakes::audio_bytes(server().messages()), samples.size() * 2);
  EXPECT_EQ(server().requests().at(0).header("authorization"), "Bearer t0k3n");
  EXPECT_EQ(log.reports(), std::vector<SonioxStatus>{fakes::healthy()});
}

TEST_F(RealtimeSpawnTest, TheHandleWorksBesideTheSessionThreadAndItsDropJoinsIt) {
  auto sent = std::make_shared<std::uint64_t>(0);
  server().websocket(std::string(fakes::kSonioxPath), {.on_message = [=](const RecordedMessage& message) {
                       if (message.kind != RecordedMessage::Kind::Binary) return std::vector<WsAction>{};
                       const std::uint64_t start_ms = *sent / 16;
                       *sent += message.data.size() / 2;
                       return std::vector<WsAction>{WsAction::text(
                           fakes::tokens_message({fakes::final_token(" word", start_ms, start_ms + 50),
                                                  fakes::final_token(".", start_ms + 50, start_ms + 60),
                                                  fakes::partial_token(" next", start_ms + 60, start_ms + 90)},
                                                 static_cast<std::int64_t>(start_ms + 60)))};
                     }});
  {
    Realtime handle = spawn(config());
    const std::vector<float> block(1600, 0.1f);
    std::uint64_t position = 0;
    std::size_t answered = 0;
    // At least 60 blocks, and more until words come back: a sanitizer build on a loaded machine can take many
    // seconds to connect, so the bound is a minute of real time rather than a count of blocks.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < 60 || (answered == 0 && std::chrono::steady_clock::now() < give_up);
         ++i, position += block.size()) {
      soniox_samples(handle, position, block);
      if (soniox_is_live(handle)) {
        (void)soniox_cut_point(handle, 0, position);
        if (auto words = soniox_words(handle, 0, position, false)) answered += words->size();
        soniox_consume(handle, position / 2);
      }
      std::this_thread::sleep_for(2ms);  // audio arrives over time
    }
    EXPECT_TRUE(eventually([&] { return soniox_is_live(handle); }));
    EXPECT_GT(answered, 0u);
  }
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-boost-recognition")));
  // The dropped session told the service the audio ended.
  ASSERT_TRUE(server().await_messages(3));
  EXPECT_TRUE(eventually([&] {
    const auto texts = fakes::texts(server().messages());
    return !texts.empty() && texts.back().empty();
  }));
}

TEST_F(RealtimeSpawnTest, DroppingTheHandleNeverHangsOnAServiceThatStopsReading) {
  auto stalled = slow_reader();
  ASSERT_TRUE(stalled);
  stalled->websocket(std::string(fakes::kSonioxPath), {.on_open = {WsAction::stop_reading()}});
  SonioxConfig settings = config();
  settings.url = stalled->url("wss", fakes::kSonioxPath);
  settings.connect_timeout = 300ms;  // also the longest a send may wait
  std::chrono::steady_clock::time_point dropped;
  {
    Realtime handle = spawn(settings);
    ASSERT_TRUE(stalled->await_connections(1));
    // Far more audio than the socket buffers hold, in one message: the send blocks on the silent peer.
    const std::vector<float> flood(8 * 1024 * 1024, 0.1f);
    soniox_samples(handle, 0, flood);
    ASSERT_TRUE(eventually([&] { return tokens->fetches() >= 1; }));
    dropped = std::chrono::steady_clock::now();
  }
  // Without the bounded send the drop would wait for ever; the bound leaves room for slow builds.
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, 30s);
  EXPECT_THAT(base::live_thread_names(), Not(Contains("tavro-boost-recognition")));
}

}  // namespace
}  // namespace tavro::cloud
