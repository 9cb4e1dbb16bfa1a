// A talk share started as the program starts one, served over real connections on 127.0.0.1 and fed by the room
// feed; its voice is espeak-ng through the program's system voices where a test says so.
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "base/testing/temp_folder.h"
#include "base/thread.h"
#include "core/app.h"
#include "core/program_settings/settings_services.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_commands.h"
#include "sharing/nearby/room_feed.h"
#include "sharing/testing/nearby_bench.h"
#include "sharing/testing/raw_client.h"

namespace tavro::app::sharing {
namespace {

using base::testing::eventually;
using nlohmann::json;
using testing::http_exchange;
using testing::NearbyBench;

bool voice_worker_running() {
  const auto names = base::live_thread_names();
  return std::ranges::find(names, "tavro-talk-voice") != names.end();
}

std::shared_ptr<NearbyRunning> running_of(NearbyBench& bench) {
  return nearby_slot(bench.app().state()).running.copy();
}

// soxi: what sox's soxi reports of `file` with `option` ("-r" rate, "-c" channels, "-b" bits, "-s" samples).
std::string soxi(const std::string& option, const std::filesystem::path& file) {
  const std::string command = "soxi " + option + " '" + file.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

struct TalkShareTest : ::testing::Test {
  TalkShareTest() { bench.settings.profile = "talk"; }
  NearbyBench bench;
};

TEST_F(TalkShareTest, WithNoVoiceForAnyOfferedLanguageNoWorkerStartsAndTheLanguagesAreStillOffered) {
  ASSERT_TRUE(bench.start());
  const auto running = running_of(bench);
  ASSERT_TRUE(running->server->talk);
  const Talk& talk = *running->server->talk;
  EXPECT_EQ(talk.pair, (engine::LanguagePair{"en", "ko"}));
  EXPECT_EQ(talk.offer, (std::vector<LanguageChoice>{{"ko"}, {"ja"}, {"zh"}, {"es"}, {"en", true}}));
  EXPECT_TRUE(talk.voiced.empty());
  EXPECT_FALSE(running->voice);
  EXPECT_TRUE(running->mode.talk);
  const json answer = http_exchange(running->server, "GET", "captions?v=L1&lang=zh&audio=1").json;
  EXPECT_EQ(answer["rev"], 0);
  EXPECT_EQ(answer["server"], false);
  EXPECT_TRUE(answer.contains("look"));
  nearby_stop_and_emit(bench.app());
}

TEST_F(TalkShareTest, TheListenerRoutesAnswerFromTheTalkAndRefuseBadInput) {
  ASSERT_TRUE(bench.start());
  const auto server = running_of(bench)->server;
  struct Case {
    const char* method;
    std::string route;
    const char* status;
  };
  const Case cases[] = {
      {"GET", "captions?v=bad-id&lang=ko", "400 Bad Request"}, {"GET", "captions?v=L1&lang=KO", "400 Bad Request"},
      {"GET", "captions?v=L1&lang=ko&rev=x", "200 OK"},  // an unreadable revision counts as none
      {"POST", "hand?v=nobody&up=1", "400 Bad Request"},       {"POST", "hand?v=L1&up=1", "200 OK"},
      {"GET", "hand?v=L1&up=1", "405 Method Not Allowed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(http_exchange(server, c.method, c.route).status, c.status) << c.method << " " << c.route;
  }
  EXPECT_EQ(
      http_exchange(server, "GET", "captions?v=L1&lang=ko&rev=0").json,
      (json{{"hand", "raised"},
            {"look",
             json::object({{"contrast", "auto"}, {"font", "default"}, {"spacing", "normal"}, {"theme", "system"}})},
            {"rev", 0},
            {"server", false}}));
  nearby_stop_and_emit(bench.app());
}

// The whole road of a spoken line: a Spanish listener polls with audio on, the room feed brings a line and its
// Spanish translation, espeak-ng reads it on "tavro-talk-voice", and the served clip is a WAV sox reads back.
TEST_F(TalkShareTest, ASpanishListenerGetsTheNewLineReadAloudAsASixteenKilohertzClip) {
  bench.services.talk_voices = {.system = core::program_system_voices()};
  ASSERT_TRUE(bench.start());
  const auto running = running_of(bench);
  const std::shared_ptr<NearbyServer> server = running->server;
  ASSERT_NE(std::ranges::find(server->talk->voiced, "es"), server->talk->voiced.end());
  ASSERT_TRUE(running->voice);
  EXPECT_TRUE(voice_worker_running());

  ASSERT_EQ(http_exchange(server, "GET", "captions?v=L1&lang=es&audio=1").status, "200 OK");
  NearbySlot& slot = nearby_slot(bench.app().state());
  nearby_room_apply(slot, {{"kind", "line"},
                           {"id", 1},
                           {"source", "Good morning, everyone."},
                           {"target", "여러분, 좋은 아침입니다."},
                           {"lang", {{"source", "en"}, {"target", "ko"}}}});
  nearby_room_apply(slot, {{"kind", "also"}, {"id", 1}, {"lang", "es"}, {"text", "Buenos días a todos."}});
  ASSERT_TRUE(eventually([&] {
    return server->talk->room.read([](const TalkRoom& room) noexcept { return room.clips.contains({1, "es"}); });
  }));

  const json answer = http_exchange(server, "GET", "captions?v=L1&lang=es&audio=1").json;
  ASSERT_EQ(answer["lines"].size(), 1u) << answer.dump();
  EXPECT_EQ(answer["lines"][0]["text"], "Buenos días a todos.");
  EXPECT_TRUE(answer["lines"][0].contains("audio")) << answer.dump();
  // Nobody listens in Korean: its translation was not read.
  EXPECT_FALSE(server->talk->room.read([](const TalkRoom& room) noexcept { return room.clips.contains({1, "ko"}); }));

  const testing::ShareReply audio = http_exchange(server, "GET", "audio?v=L1&lang=es&line=1");
  ASSERT_EQ(audio.status, "200 OK");
  ASSERT_GT(audio.body.size(), 44u);
  base::testing::TempFolder folder;
  const std::filesystem::path wav = folder.write("line.wav", audio.body);
  EXPECT_EQ(soxi("-r", wav), "16000");
  EXPECT_EQ(soxi("-c", wav), "1");
  EXPECT_EQ(soxi("-b", wav), "16");
  EXPECT_EQ(soxi("-s", wav), std::to_string((audio.body.size() - 44) / 2));
  EXPECT_LE(audio.body.size(), 44u + 2 * kClipMaxSamples);

  nearby_stop_and_emit(bench.app());
  EXPECT_TRUE(eventually([] { return !voice_worker_running(); }));
}

}  // namespace
}  // namespace tavro::app::sharing
