#include "sharing/nearby/talk/dub_worker.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "base/thread.h"

namespace tavro::app::sharing {
namespace {

using base::testing::eventually;

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | bytes.at(at + static_cast<std::size_t>(b));
  return v;
}
std::int16_t sample_at(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  return static_cast<std::int16_t>(bytes.at(44 + 2 * i) | (bytes.at(45 + 2 * i) << 8));
}

TEST(ClipWav, SamplesAreRoundedHalfAwayFromZeroAndStrayValuesAreSafe) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> in = {1.2f, -1.2f, 0.5f, -0.5f, std::nanf(""), inf, -inf, 0.0f};
  const auto clip = clip_wav(in, 16000);
  ASSERT_EQ(clip->size(), 44 + 2 * in.size());
  const std::int16_t want[] = {32767, -32767, 16384, -16384, 0, 0, 0, 0};
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(sample_at(*clip, i), want[i]) << i;
  EXPECT_EQ(std::string(clip->begin(), clip->begin() + 4), "RIFF");
  EXPECT_EQ(u32_at(*clip, 24), 16000u);
  EXPECT_EQ(u32_at(*clip, 40), 2 * in.size());
}

TEST(ClipWav, TheHeaderCountsTheSamplesWritten) {
  struct Case {
    std::uint32_t rate;
    std::size_t samples;
    std::uint32_t want;
  };
  const Case cases[] = {
      {24000, 24000, 16000},        // one second at 24 kHz
      {0, 1000, 1000},              // a rate of 0 counts as 16 kHz
      {22050, 22050 * 25, 320000},  // a 25 s line is cut at 20 s
      {16000, 16000 * 25, 320000},
      {8000, 8000 * 25, 320000},
  };
  for (const Case& c : cases) {
    const auto clip = clip_wav(std::vector<float>(c.samples, 0.25f), c.rate);
    EXPECT_EQ(clip->size(), 44 + 2 * std::size_t{c.want}) << c.rate;
    EXPECT_EQ(u32_at(*clip, 4), 36 + 2 * c.want) << c.rate;
    EXPECT_EQ(u32_at(*clip, 40), 2 * c.want) << c.rate;
  }
}

// ScriptedVoice: a 22,050 Hz sine for each text; "fail..." texts give nothing; while held, a line waits in
// speak until released, so a test can queue jobs behind it.
class ScriptedVoice final : public TalkVoice {
 public:
  std::optional<SpokenAudio> speak(std::string_view text, std::string_view lang) override {
    std::unique_lock lock(mutex_);
    spoken_.push_back(std::string(lang) + ":" + std::string(text));
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_; });
    if (text.starts_with("fail")) return std::nullopt;
    SpokenAudio audio{.samples = std::vector<float>(22050 / 2), .rate = 22050};
    for (std::size_t i = 0; i < audio.samples.size(); ++i) {
      audio.samples[i] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / 22050.0f);
    }
    return audio;
  }

  void hold(bool held) {
    std::lock_guard lock(mutex_);
    held_ = held;
    changed_.notify_all();
  }
  std::vector<std::string> spoken() const {
    std::lock_guard lock(mutex_);
    return spoken_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::vector<std::string> spoken_;
};

struct WorkerBench {
  WorkerBench() {
    server->talk = std::make_shared<Talk>();
    server->clock = &clock;
    server->talk->room.with([](TalkRoom& room) noexcept {
      for (std::uint64_t id = 1; id <= 6; ++id) room.lines.push_back({.id = id});
    });
    auto [tx, rx] = base::unbounded_channel<DubJob>();
    sender = std::move(tx);
    std::weak_ptr<NearbyServer> weak = server;
    worker = base::spawn_thread({.name = "tavro-talk-voice"}, [this, rx = std::move(rx), weak]() mutable {
               return dub_worker([this] { return std::make_unique<Voice>(voice); }, std::move(rx), weak);
             }).value();
  }
  ~WorkerBench() {
    voice.hold(false);
    sender.reset();
    worker.join();
  }

  // Voice: the worker's own voice, speaking through the bench's script.
  struct Voice final : TalkVoice {
    explicit Voice(ScriptedVoice& script) : script(script) {}
    std::optional<SpokenAudio> speak(std::string_view text, std::string_view lang) override {
      return script.speak(text, lang);
    }
    ScriptedVoice& script;
  };

  void send(const char* lang, std::uint64_t line, std::string text = "") {
    if (text.empty()) text = "line " + std::to_string(line);
    ASSERT_TRUE(sender.send({.text = text, .lang = lang, .line = line}));
  }
  bool spoken_count(std::size_t n) {
    return eventually([&] { return voice.spoken().size() >= n; });
  }
  std::size_t clips() {
    return server->talk->room.read([](const TalkRoom& room) noexcept { return room.clips.size(); });
  }
  bool worker_running() const {
    const auto names = base::live_thread_names();
    return std::ranges::find(names, "tavro-talk-voice") != names.end();
  }

  base::ManualClock clock;
  std::shared_ptr<NearbyServer> server = std::make_shared<NearbyServer>();
  ScriptedVoice voice;
  base::Sender<DubJob> sender;
  base::Thread worker;
};

TEST(DubWorker, JobsQueuedWhileOneIsSpokenKeepTheTwoNewestPerLanguageOldestFirst) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::uint64_t>> queued;  // behind "en:line 1"
    std::vector<std::string> want;                              // after it
  };
  const Case cases[] = {
      {"five English", {{"en", 2}, {"en", 3}, {"en", 4}, {"en", 5}, {"en", 6}}, {"en:line 5", "en:line 6"}},
      {"English and Spanish",
       {{"en", 2}, {"es", 2}, {"en", 3}, {"es", 3}, {"en", 4}, {"es", 4}},
       {"en:line 3", "es:line 3", "en:line 4", "es:line 4"}},
  };
  for (const Case& c : cases) {
    WorkerBench bench;
    bench.voice.hold(true);
    bench.send("en", 1);
    ASSERT_TRUE(bench.spoken_count(1)) << c.what;
    for (const auto& [lang, line] : c.queued) bench.send(lang, line);
    bench.voice.hold(false);
    ASSERT_TRUE(bench.spoken_count(1 + c.want.size())) << c.what;
    std::vector<std::string> want = {"en:line 1"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    bench.sender.reset();  // the worker drains what it holds and ends
    bench.worker.join();
    EXPECT_EQ(bench.voice.spoken(), want) << c.what;
    EXPECT_EQ(bench.clips(), want.size()) << c.what;
  }
}

// The room feed and another sender feed the channel at once: the newest line of each is always read.
TEST(DubWorker, TwoSendersAtOnceEachHaveTheirNewestLineRead) {
  WorkerBench bench;
  auto feed = [&](const char* lang) {
    base::Sender<DubJob> sender = bench.sender;
    for (std::uint64_t line = 1; line <= 6; ++line) {
      for (int again = 0; again < 10; ++again) (void)sender.send({.text = "line", .lang = lang, .line = line});
    }
  };
  std::thread es(feed, "es");
  std::thread ko(feed, "ko");
  es.join();
  ko.join();
  bench.sender.reset();
  bench.worker.join();
  const TalkRoom room = bench.server->talk->room.copy();
  EXPECT_TRUE(room.clips.contains({6, "es"}));
  EXPECT_TRUE(room.clips.contains({6, "ko"}));
}

TEST(DubWorker, ALineItCannotSpeakIsSkippedAndTheNextIsStillSpoken) {
  WorkerBench bench;
  bench.send("es", 1, "fail this");
  bench.send("es", 2);
  ASSERT_TRUE(eventually([&] { return bench.clips() == 1; }));
  const TalkRoom room = bench.server->talk->room.copy();
  ASSERT_TRUE(room.clips.contains({2, "es"}));
  // The sine at 22,050 Hz became a 16 kHz clip: half a second.
  EXPECT_EQ(room.clips.at({2, "es"}).bytes->size(), 44u + 2 * 8000);
}

TEST(DubWorker, AClipForALineThatLeftTheRoomIsDropped) {
  WorkerBench bench;
  bench.send("es", 99);
  bench.send("es", 2);
  ASSERT_TRUE(eventually([&] { return bench.clips() == 1; }));
  EXPECT_TRUE(bench.server->talk->room.copy().clips.contains({2, "es"}));
  EXPECT_TRUE(bench.worker_running());
}

TEST(DubWorker, AStopWhileSpeakingEndsTheWorkerWithTheChannelStillOpen) {
  for (const bool freed : {false, true}) {
    WorkerBench bench;
    bench.voice.hold(true);
    bench.send("es", 1);
    ASSERT_TRUE(bench.spoken_count(1));
    if (freed) {
      bench.server.reset();
    } else {
      bench.server->running.store(false);
    }
    bench.voice.hold(false);
    EXPECT_TRUE(eventually([&] { return !bench.worker_running(); })) << freed;
    if (!freed) {
      EXPECT_EQ(bench.clips(), 0u);
    }
  }
}

}  // namespace
}  // namespace tavro::app::sharing
