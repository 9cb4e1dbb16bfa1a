// The read-aloud worker on a private PulseAudio daemon: a line in espeak-ng's English voice, then, with a voice
// made from espeak-ng's speech by the tiny own-voice set, the disclosure and the line in that voice, each heard
// at the sink's monitor under the program's hush; the tiny set's speed is set by the clock it is measured on.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "assist/my_speech/read_aloud.h"
#include "base/testing/eventually.h"
#include "base/testing/temp_folder.h"
#include "platform/linux/espeak_voices.h"
#include "platform/linux/pulse_audio.h"
#include "platform/linux/pulse_playback.h"
#include "platform/linux/pulse_test_daemon.h"
#include "speech/own_voice.h"
#include "speech/play/resample_linear.h"
#include "speech/testing/pulse_monitor.h"
#include "speech/testing/stepping_clock.h"
#include "speech/wav_decode.h"
#include "test_paths.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;
using base::testing::eventually;
using nlohmann::json;
using namespace std::chrono_literals;

// Runs three workers in turn in one test: the standard voice, an own voice measured as fast, and
// the same own voice measured as slow. The fixture starts the daemon, the playback on it and the
// monitor, and `start` gives a worker its parts and keeps its shared state and thread. Reports and
// own-voice texts arrive through callbacks into lists behind `mutex`, which the test polls with
// `eventually`. One hush is shared by the workers and by HushWatch. Workers must be told to stop
// before their threads are joined, which TearDown does.
const fs::path kOwnVoiceSet = fs::path(TAVRO_KOREAN_VOICE_FIXTURES) / "set";

// Counts samples, not time, so silence between sounds adds nothing. A sample of exactly 0.001 is
// still quiet.
std::size_t loud(const std::vector<float>& samples) {
  return static_cast<std::size_t>(
      std::count_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 1e-3f; }));
}

// HushWatch: samples the hush's count every millisecond, keeping the highest seen since the last look.
class HushWatch {
 public:
  // The thread starts in the body, once the flags it reads are initialised. It holds `this`, so
  // the watch has to stay where it was built.
  explicit HushWatch(std::shared_ptr<engine::Hush> hush) : hush_(std::move(hush)) {
    thread_ = std::thread([this] {
      while (!done_.load()) {
        {
          // The inner block lets go of the hush's mutex before the sleep, so the worker is not
          // kept waiting for a millisecond at every look.
          std::lock_guard lock(hush_->mutex);
          highest_.store(std::max<std::uint64_t>(highest_.load(), hush_->count));
        }
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  ~HushWatch() {
    // Set before the join, or the loop would never end and the join would hang.
    done_.store(true);
    thread_.join();
  }
  // Reading and clearing are one step, so a second call covers just what came after the first: one
  // call checks the espeak-ng line, the next the own voice.
  std::uint64_t highest() { return highest_.exchange(0); }
  // Asks the hush directly instead of using the sampled value, which can be a millisecond old.
  std::uint64_t now() {
    std::lock_guard lock(hush_->mutex);
    return hush_->count;
  }

 private:
  std::shared_ptr<engine::Hush> hush_;
  std::atomic<bool> done_{false};
  std::atomic<std::uint64_t> highest_{0};
  std::thread thread_;
};

class ReadAloudPulse : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here or below keeps the test body from running, but TearDown still runs, with empty
    // lists.
    if (!platform::PulseTestDaemon::find_program("pulseaudio")) GTEST_SKIP() << "no pulseaudio program on PATH";
    // The sink has two names: the monitor is opened on "out", while the worker's configuration
    // asks for the description, "Out".
    auto started = platform::PulseTestDaemon::start({{.name = "out", .description = "Out", .rate = 48000}});
    ASSERT_TRUE(started) << started.error().message;
    daemon.emplace(std::move(*started));
    devices.emplace(platform::pulse_devices({.server = daemon->server()}));
    // Just the playback half is moved out; `devices->audio` stays behind for the monitor below.
    playback = std::move(devices->playback);
    auto listed = espeak->voices();
    if (!listed || listed->empty()) GTEST_SKIP() << "espeak-ng has no voices here";
    // Recording begins before any worker exists, so no line can play unheard.
    ASSERT_TRUE(monitor.start(*devices->audio, "out"));
  }
  void TearDown() override {
    // All workers are stopped before the first join, since a worker ends after its stop. The test
    // has already stopped two of them, so a second stop must do no harm.
    for (const auto& shared : started) core::read_aloud_stop(*shared);
    for (base::Thread& thread : threads) thread.join();
  }

  // recording_load: the program's CPU load, noting each text the loaded voice is given.
  OwnVoiceLoad recording_load(base::Clock& measured_on) {
    const OwnVoiceLoad load = own_voice_cpu_load(measured_on);
    return [this, load](const OwnVoiceSetup& setup, bool korean,
                        const runtime::Accelerator& where) -> speech::SpeechResult<OwnVoiceModel> {
      speech::SpeechResult<OwnVoiceModel> model = load(setup, korean, where);
      // A failed load is passed on unchanged, so the worker reacts as it would without the
      // wrapper.
      if (!model) return model;
      OwnVoiceSynthesize speak = std::move(model->speak);
      // The wrapper holds its own copy of the real function, because the model's field is
      // overwritten here.
      model->speak = [this, speak](std::string_view text, const speech::ChunkSink& sink) {
        {
          std::lock_guard lock(mutex);
          // Noted before synthesis, so the text's presence shows that it was handed over, not that
          // it was heard. The lock ends before the long call, because the test polls under the
          // same mutex.
          own_texts.emplace_back(text);
        }
        return speak(text, sink);
      };
      return model;
    };
  }

  // Two clocks are in play: the output follows the system clock, as the daemon plays in real time,
  // while `measured_on` times the own voice and so decides between fast and slow. No adapter
  // loader is given.
  ReadAloudParts parts(base::Clock& measured_on) {
    return {
        .output = {.playback = playback, .clock = &base::system_clock()},
        .system = espeak,
        .cpu_load = recording_load(measured_on),
        .gpu_allowed = speech::own_voice_gpu_allowed,
        .clock = &measured_on,
        .start_thread = [this](base::ThreadOptions options, std::function<void()> body) -> Result<void> {
          auto thread = base::spawn_thread(std::move(options), std::move(body));
          if (!thread) return std::unexpected(thread.error());
          // Kept for TearDown to join; a joinable thread must not be dropped.
          threads.push_back(std::move(*thread));
          return {};
        },
    };
  }

  std::shared_ptr<core::ReadAloudShared> start(ReadAloudConfig config, base::Clock& measured_on) {
    auto shared = read_aloud_start(
        std::move(config), hush,
        [this](const json& record) {
          std::lock_guard lock(mutex);
          reports.push_back(record);
        },
        parts(measured_on));
    EXPECT_TRUE(shared) << shared.error().message;
    if (!shared) return nullptr;
    started.push_back(*shared);
    return *shared;
  }
  // Empty until a first report has arrived, so the test waits on report_count() before it looks
  // inside.
  std::optional<json> last_report() {
    std::lock_guard lock(mutex);
    if (reports.empty()) return std::nullopt;
    return reports.back();
  }
  std::size_t report_count() {
    std::lock_guard lock(mutex);
    return reports.size();
  }

  // made_voice: the speaker vector the tiny set's encoder makes of six seconds of espeak-ng's speech.
  std::optional<speech::OwnVoiceVector> made_voice() {
    auto listed = espeak->voices();
    // Takes the first voice whose first language begins with "en", such as "en-US" or "en-GB"; a
    // voice without languages is passed over.
    auto english = std::find_if(listed->begin(), listed->end(), [](const platform::SystemVoice& v) {
      return !v.languages.empty() && v.languages[0].starts_with("en");
    });
    if (english == listed->end()) return std::nullopt;
    auto wav = espeak->synthesize(english->name,
                                  "This is my own voice. I am reading a few sentences aloud, slowly and clearly, "
                                  "so that there is enough speech for the speaker encoder to hear.",
                                  1.0);
    if (!wav) return std::nullopt;
    auto decoded = speech::wav_decode(*wav);
    if (!decoded) return std::nullopt;
    // The second argument is the number of source samples per sample at 16 kHz: a 22050 Hz
    // recording gives about 1.378.
    std::vector<float> at_16k = speech::resample_linear(decoded->samples, decoded->rate / 16000.0);
    // Six seconds are 96000 samples. Shorter speech gives no voice instead of being padded, and
    // longer speech is cut to that length.
    if (at_16k.size() < 6u * 16000u) return std::nullopt;
    at_16k.resize(6 * 16000);
    auto vector = speech::own_voice_make(kOwnVoiceSet, at_16k, 16000);
    if (!vector) return std::nullopt;
    return *vector;
  }

  // Declared first and so destroyed last, after the playback and the monitor that are connected to
  // it.
  std::optional<platform::PulseTestDaemon> daemon;
  std::optional<platform::PulseDevices> devices;
  std::shared_ptr<platform::AudioPlayback> playback;
  std::shared_ptr<platform::SystemVoices> espeak = platform::espeak_voices();
  speech::testing::Monitor monitor;
  std::shared_ptr<engine::Hush> hush = std::make_shared<engine::Hush>();
  base::testing::TempFolder folder{"tavro-read-aloud"};
  std::mutex mutex;
  std::vector<json> reports;
  std::vector<std::string> own_texts;
  std::vector<std::shared_ptr<core::ReadAloudShared>> started;
  std::vector<base::Thread> threads;
};

TEST_F(ReadAloudPulse, TheStandardVoiceThenTheOwnVoiceAreHeardAtTheSinkUnderTheHush) {
  // Begins before the first worker, so the highest count covers the whole first line.
  HushWatch watch(hush);
  const ReadAloudConfig standard{.output_device = "Out", .standard = {.language = "en", .rate = 1.2}};
  auto first = start(standard, base::system_clock());
  ASSERT_TRUE(eventually([&] { return report_count() == 1; }));
  EXPECT_EQ(*last_report(), (json{{"kind", "voice"}, {"state", "on"}, {"own", false}, {"code", nullptr}}));
  core::read_aloud_queue(*first, "Good morning, everyone.");
  ASSERT_TRUE(eventually([&] { return loud(monitor.heard()) > 2000; }, 60s)) << "the espeak-ng line is heard";
  // The count is also zero before the line begins, so this wait means "ended" only because sound
  // was heard first.
  ASSERT_TRUE(eventually([&] { return watch.now() == 0; }, 60s));
  EXPECT_EQ(watch.highest(), 1u) << "the line played under one hush";
  core::read_aloud_stop(*first);

  const std::optional<speech::OwnVoiceVector> vector = made_voice();
  ASSERT_TRUE(vector) << "the tiny set made no voice of espeak-ng's speech";
  // A copy, so that output device and standard voice stay the same and the own voice is the one
  // difference.
  ReadAloudConfig own = standard;
  own.own = OwnVoiceSetup{.model_folder = kOwnVoiceSet,
                          .file = folder.path() / "my-voice.bin",
                          .voice = {.vector = *vector, .last_used_day = 0}};
  // 50 ms a frame on the measuring clock: fast enough.
  speech::testing::SteppingClock fast(50ms, 1ms);
  // The monitor still holds the first line, so the own voice has to push the count above this
  // mark.
  const std::size_t before = loud(monitor.heard());
  auto second = start(own, fast);
  ASSERT_TRUE(eventually([&] { return report_count() == 2; }, 120s));
  EXPECT_EQ(*last_report(), (json{{"kind", "voice"}, {"state", "on"}, {"own", true}, {"slow", false}}));
  core::read_aloud_queue(*second, "aaaaaaaaaaaaaaaaaaaa");
  ASSERT_TRUE(eventually(
      [&] {
        std::lock_guard lock(mutex);
        return own_texts.size() == 2;  // the disclosure, the line
      },
      120s));
  // Both parts are needed: a zero count alone could be seen before playing starts, and sound alone
  // could come from a line still playing.
  ASSERT_TRUE(eventually([&] { return watch.now() == 0 && loud(monitor.heard()) > before; }, 60s))
      << "the own voice is heard";
  // This look spans the disclosure and the line, since the earlier call cleared the highest count.
  EXPECT_GE(watch.highest(), 1u) << "the own voice played under the hush";
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(own_texts[0], kDisclosure);
    EXPECT_EQ(own_texts[1], "aaaaaaaaaaaaaaaaaaaa");
  }
  core::read_aloud_stop(*second);

  // 200 ms a frame: too slow, and with no adapter to try the CPU model stays.
  speech::testing::SteppingClock slow(200ms, 1ms);
  (void)start(own, slow);
  // Nothing is queued for this worker: the report follows from loading and measuring alone, and
  // TearDown stops it.
  ASSERT_TRUE(eventually([&] { return report_count() == 3; }, 120s));
  EXPECT_EQ(*last_report(), (json{{"kind", "voice"}, {"state", "on"}, {"own", true}, {"slow", true}}));
}

}  // namespace
}  // namespace tavro::app::assist
