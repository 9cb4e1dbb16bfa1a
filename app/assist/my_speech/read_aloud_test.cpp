// The read-aloud worker over the fake output device on the manual clock, with a scripted own voice and fake
// system voices: which voice speaks and what it reports, the newest line only, stopping and withdrawing the
// own voice in the middle of a line, the disclosure once per worker, the hush around every line, the choice
// between the CPU and the adapter model; and the configuration from the settings and the disk.
#include "assist/my_speech/read_aloud.h"

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assist/my_speech/my_voice.h"
#include "base/testing/clock_drive.h"
#include "core/program_settings/models_folder.h"
#include "core/testing/test_app.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/fake/fake_gpu.h"
#include "platform/fake/fake_playback.h"
#include "platform/fake/fake_system_voices.h"
#include "settings/session/voice.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Three groups of tests share this code. The worker tests queue lines from the test thread, and a
// real worker thread turns them into speech through the scripted own voice or the fake system
// voices and plays them on a fake output under a shared hush. Time stands still there unless
// `drive` moves it, so waiting for the worker goes through `drive`. The prepare test calls the
// model choice directly with made-up speeds. The configuration tests build settings and files on
// disk and check what read_aloud_config makes of them.
const json kOnStandard = {{"kind", "voice"}, {"state", "on"}, {"own", false}, {"code", nullptr}};
const json kOnOwnFast = {{"kind", "voice"}, {"state", "on"}, {"own", true}, {"slow", false}};
// The fallback after a failed load: the state stays "on", because the standard voice still speaks,
// and the code tells why it is not the own voice.
const json kOwnFailed = {{"kind", "voice"}, {"state", "on"}, {"own", false}, {"code", "own-failed"}};
// Has no "code" key at all, which is not equal to a null code, so a withdrawal cannot be mistaken
// for kOnStandard.
const json kWithdrawn = {{"kind", "voice"}, {"state", "on"}, {"own", false}};
const json kOutputFailed = {{"kind", "voice"}, {"state", "failed"}, {"code", "output"}};

// Fills the whole vector with one value, so a test can tell by comparison whether the voice it
// wrote came back, as with 0.5 in the configuration test.
speech::OwnVoiceVector some_vector(float value = 0.25f) {
  speech::OwnVoiceVector vector{};
  vector.fill(value);
  return vector;
}

// ScriptedOwnVoice: an own voice that speaks each text as three chunks, noting the text, the hush count once
// its first chunk was handed on, and running `during` (when set) after that first chunk.
struct ScriptedOwnVoice {
  // The returned functions hold `this`, so this object has to outlive the workers. The fixture
  // sees to that by joining the threads in its destructor body, before its members go.
  OwnVoiceLoad load(std::shared_ptr<engine::Hush> hush) {
    return
        [this, hush](const OwnVoiceSetup&, bool, const runtime::Accelerator&) -> speech::SpeechResult<OwnVoiceModel> {
          // Counts attempts, failed ones included, so zero means that the worker never tried to
          // load.
          ++loads;
          // Runs before the outcome is decided, so a test can hold the worker inside the load for
          // as long as it likes.
          if (loading) loading();
          if (fail_load) return std::unexpected(speech::SpeechError{.text = "the model did not load"});
          return OwnVoiceModel{.seconds_per_frame = 0.05,
                               .speak = [this, hush](std::string_view text, const speech::ChunkSink& sink) {
                                 for (int n = 0; n < 3; ++n) {
                                   // 480 samples at 24000 Hz are 20 ms, so a text lasts 60 ms in
                                   // all. The chunk goes out before anything is noted, so the hush
                                   // is looked at when playing has been asked for.
                                   sink(speech::AudioChunk{std::vector<float>(480, 0.5f), 24000});
                                   // Text, count and hook belong to the first chunk; the later two
                                   // are just handed on.
                                   if (n > 0) continue;
                                   {
                                     std::lock_guard lock(mutex);
                                     texts.emplace_back(text);
                                   }
                                   {
                                     std::lock_guard lock(hush->mutex);
                                     counts.push_back(hush->count);
                                   }
                                   // Called with neither mutex held, so the hook may queue, revoke
                                   // or look at the hush. Two chunks are still to come, which
                                   // shows whether a line goes on after a withdrawal.
                                   if (during) during(text);
                                 }
                                 // Reached after the third chunk, so it counts texts spoken to
                                 // their end, the disclosure among them.
                                 ++finished;
                                 return speech::SpeechResult<void>{};
                               }};
        };
  }
  std::vector<std::string> spoken() {
    std::lock_guard lock(mutex);
    return texts;
  }

  std::mutex mutex;
  std::vector<std::string> texts;
  std::vector<std::uint64_t> counts;  // on the worker only
  // Not guarded by the mutex, so it has to be set before the line that will run it is queued.
  std::function<void(std::string_view)> during;
  std::function<void()> loading;  // runs inside each load, on the worker
  // A plain flag read on the worker's thread: set it before the worker starts.
  bool fail_load = false;
  std::atomic<int> loads{0};
  std::atomic<int> finished{0};
};

// Holds the fakes, the lists the callbacks fill and the threads. The callbacks point back into the
// fixture, so no worker may outlive it.
class ReadAloudWorker : public ::testing::Test {
 protected:
  ReadAloudWorker() {
    platform::FakeOutputDevice speaker;
    // The configuration picks the output by its name, "Speaker", while the tests read what was
    // written by its id, "spk".
    speaker.id = "spk";
    speaker.name = "Speaker";
    playback->set_devices({speaker});
    playback->set_default("spk");
    voices->set_voices({{"Anna", {"en-US"}, platform::SystemVoiceGender::Female}});
    // Even without a hook this installs the reset of the hush, on which hush_ended() depends.
    on_synthesize(nullptr);
  }
  // The order is stop, drive, join. Joining at once could hang, as a worker waiting on the manual
  // clock would get no more time.
  ~ReadAloudWorker() override {
    for (const auto& shared : started) core::read_aloud_stop(*shared);
    // A worker may still be waiting for its output to play a line out: time moves until each has ended.
    EXPECT_TRUE(drive([&] {
      std::lock_guard lock(threads_mutex);
      // Compares workers that have ended with threads started, so it also holds when a test
      // started none or has already seen one end.
      return ended.load() == static_cast<int>(threads.size());
    }));
    std::lock_guard lock(threads_mutex);
    for (base::Thread& thread : threads) thread.join();
  }

  // One manual clock serves both the output and the worker. The adapter is not allowed, so the
  // scripted CPU model is the one own voice these tests can get.
  ReadAloudParts parts() {
    return {
        .output = {.playback = playback, .clock = &clock},
        .system = voices,
        .cpu_load = own.load(hush),
        .adapter_load = {},
        .gpu_allowed = [] { return false; },
        .gpu = nullptr,
        .protection = protection,
        .clock = &clock,
        .start_thread = [this](base::ThreadOptions options, std::function<void()> body) -> Result<void> {
          auto thread = base::spawn_thread(std::move(options), [this, body = std::move(body)] {
            body();
            // Raised after the body has returned, so it marks a worker's real end, not the request
            // to stop.
            ++ended;
          });
          if (!thread) return std::unexpected(thread.error());
          std::lock_guard lock(threads_mutex);
          threads.push_back(std::move(*thread));
          return {};
        },
    };
  }

  ReadAloudConfig config(bool with_own) {
    ReadAloudConfig made{.output_device = "Speaker", .standard = {.language = "en"}};
    // The model folder need not exist, because the scripted load ignores its setup.
    if (with_own) made.own = OwnVoiceSetup{.model_folder = "/models/own-voice", .file = voice_file, .voice = {}};
    return made;
  }

  std::shared_ptr<core::ReadAloudShared> start(ReadAloudConfig made) {
    auto shared = read_aloud_start(
        std::move(made), hush,
        [this](const json& record) {
          std::lock_guard lock(reports_mutex);
          records.push_back(record);
        },
        parts());
    EXPECT_TRUE(shared) << shared.error().message;
    if (!shared) return nullptr;
    started.push_back(*shared);
    return *shared;
  }

  // Returns a copy, so a test can compare it while the worker may still add records.
  std::vector<json> reports() {
    std::lock_guard lock(reports_mutex);
    return records;
  }
  std::uint64_t hush_count() {
    std::lock_guard lock(hush->mutex);
    return hush->count;
  }
  // on_synthesize: `hook` runs inside every synthesis of the standard voice. Each synthesis first forgets the
  // hush that ended before it, on the worker's own thread where that hush is already over: hush_ended() then
  // holds only once the hush of the last line made has ended, not still that of the line before.
  void on_synthesize(std::function<void()> hook) {
    voices->on_synthesize([this, hook = std::move(hook)] {
      // Comes before the hook, so whatever the hook does, the old hush is already forgotten.
      hush_reset();
      if (hook) hook();
    });
  }
  // hush_ended: no hush open, and one ended since the last line of the standard voice was made.
  bool hush_ended() {
    std::lock_guard lock(hush->mutex);
    // A count of zero also holds before any line has begun; the quiet time is what shows that a
    // hush was opened and closed.
    return hush->count == 0 && hush->quiet_until.has_value();
  }
  void hush_reset() {
    std::lock_guard lock(hush->mutex);
    hush->quiet_until.reset();
  }
  // Lists each text given to the standard voice, also one whose synthesis failed, so it tells what
  // was tried and not what was played.
  std::vector<std::string> standard_texts() {
    std::vector<std::string> texts;
    for (const auto& call : voices->calls()) texts.push_back(call.text);
    return texts;
  }
  // drive: moves the manual clock while the worker plays, until `done`.
  bool drive(const std::function<bool()>& done) { return base::testing::drive_until(clock, 10ms, done); }

  // Declared before the playback, which is built on it and must be destroyed first.
  base::ManualClock clock;
  std::shared_ptr<platform::FakePlayback> playback = std::make_shared<platform::FakePlayback>(clock);
  std::shared_ptr<platform::FakeSystemVoices> voices = std::make_shared<platform::FakeSystemVoices>();
  std::shared_ptr<engine::Hush> hush = std::make_shared<engine::Hush>();
  std::shared_ptr<platform::FakeDataProtection> protection = std::make_shared<platform::FakeDataProtection>("me");
  base::testing::TempFolder folder{"tavro-read-aloud"};
  fs::path voice_file = folder.path() / "voice" / "my-voice.bin";
  ScriptedOwnVoice own;
  std::mutex reports_mutex;
  std::vector<json> records;
  std::vector<std::shared_ptr<core::ReadAloudShared>> started;
  std::mutex threads_mutex;
  std::vector<base::Thread> threads;
  std::atomic<int> ended{0};
};

TEST_F(ReadAloudWorker, TheStandardVoiceSpeaksALineUnderAHushThatEndsAfterIt) {
  auto shared = start(config(false));
  ASSERT_TRUE(drive([&] { return !reports().empty(); }));
  EXPECT_EQ(reports(), std::vector<json>{kOnStandard});
  EXPECT_FALSE(shared->own_voice_active.load());
  // The blanks around the text are cut off before it reaches the voice, as the comparison below
  // shows.
  core::read_aloud_queue(*shared, "  Good morning.  ");
  core::read_aloud_queue(*shared, " \t\n ");  // never queued
  ASSERT_TRUE(drive([&] { return hush_ended(); }));
  EXPECT_EQ(standard_texts(), std::vector<std::string>{"Good morning."});
  EXPECT_FALSE(playback->written("spk").empty());
  EXPECT_EQ(hush_count(), 0u);
  // Speaking adds no report: the one from the start is still the only one.
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(ReadAloudWorker, OnlyTheNewestOfTheLinesQueuedWhileOneIsSpokenFollows) {
  auto shared = start(config(false));
  std::atomic<bool> first{true};
  on_synthesize([&] {
    // Acts during "First." alone. Without this, making "Third." would queue two more lines and the
    // worker would go on speaking.
    if (!first.exchange(false)) return;
    core::read_aloud_queue(*shared, "Second.");
    core::read_aloud_queue(*shared, "Third.");
  });
  core::read_aloud_queue(*shared, "First.");
  // The hush of "First." cannot satisfy this, since making "Third." resets it; the wait therefore
  // ends after the second line.
  ASSERT_TRUE(drive([&] { return standard_texts().size() == 2 && hush_ended(); }));
  EXPECT_EQ(standard_texts(), (std::vector<std::string>{"First.", "Third."}));
  EXPECT_EQ(hush_count(), 0u);
}

TEST_F(ReadAloudWorker, AStopWhileALineIsMadeDropsItAndThePendingOneAndEndsTheWorker) {
  auto shared = start(config(false));
  on_synthesize([&] {
    core::read_aloud_queue(*shared, "Later.");
    // Called from inside the synthesis, so "Now." is already being made and "Later." is already
    // pending when the stop comes.
    core::read_aloud_stop(*shared);
  });
  core::read_aloud_queue(*shared, "Now.");
  ASSERT_TRUE(drive([&] { return ended.load() == 1; }));
  EXPECT_EQ(standard_texts(), std::vector<std::string>{"Now."});
  std::lock_guard lock(hush->mutex);
  EXPECT_EQ(hush->count, 0u);
  EXPECT_FALSE(hush->quiet_until) << "no hush was begun: the line made after the stop was not played";
}

TEST_F(ReadAloudWorker, ALineTheVoiceFailsOnIsLostAndTheNextIsSpoken) {
  auto shared = start(config(false));
  voices->fail_synthesis(Error{ErrorKind::Io, "the voice broke"});
  core::read_aloud_queue(*shared, "Lost.");
  // Waits until the voice was asked for "Lost." before the failure is lifted; lifted sooner, the
  // line could succeed.
  ASSERT_TRUE(drive([&] { return standard_texts().size() == 1; }));
  voices->fail_synthesis(std::nullopt);
  core::read_aloud_queue(*shared, "Spoken.");
  // The failed line leaves no ended hush behind, so the first one seen here is that of "Spoken.".
  ASSERT_TRUE(drive([&] { return hush_ended(); }));
  EXPECT_EQ(standard_texts(), (std::vector<std::string>{"Lost.", "Spoken."}));
}

TEST_F(ReadAloudWorker, AnOutputThatDoesNotOpenIsReportedOnceAndEndsTheWorker) {
  // Asks for an own voice on purpose: the zero loads below then show that the output is opened
  // before any model is loaded.
  ReadAloudConfig made = config(true);
  made.output_device = "Nowhere";
  auto shared = start(std::move(made));
  ASSERT_TRUE(drive([&] { return ended.load() == 1; }));
  EXPECT_EQ(reports(), std::vector<json>{kOutputFailed});
  EXPECT_EQ(own.loads.load(), 0);
}

TEST_F(ReadAloudWorker, AWorkerStoppedWhileItLoadsEndsWithoutAReport) {
  std::promise<void> stopped;
  // The load waits here until the stop was made; otherwise the worker might report first. The
  // future is shared because std::function needs something it can copy, and a plain future can
  // only be moved.
  own.loading = [future = stopped.get_future().share()] { future.wait(); };
  auto shared = start(config(true));
  core::read_aloud_stop(*shared);
  stopped.set_value();
  ASSERT_TRUE(drive([&] { return ended.load() == 1; }));
  EXPECT_TRUE(reports().empty());
  EXPECT_FALSE(shared->own_voice_active.load());
}

TEST_F(ReadAloudWorker, TheOwnVoiceSaysTheDisclosureOncePerWorkerAndAgainAfterARestart) {
  auto first = start(config(true));
  ASSERT_TRUE(drive([&] { return !reports().empty(); }));
  EXPECT_EQ(reports(), std::vector<json>{kOnOwnFast});
  EXPECT_TRUE(first->own_voice_active.load());
  core::read_aloud_queue(*first, "One.");
  // Two texts are finished: the disclosure and "One.". "Two." then makes three, as it comes
  // without a disclosure.
  ASSERT_TRUE(drive([&] { return own.finished.load() == 2 && hush_ended(); }));
  // Done by hand, because the own voice does not pass through the standard voice's hook. Without
  // it the hush that ended after "One." would satisfy the next wait at once.
  hush_reset();
  core::read_aloud_queue(*first, "Two.");
  ASSERT_TRUE(drive([&] { return own.finished.load() == 3 && hush_ended(); }));
  core::read_aloud_stop(*first);
  ASSERT_TRUE(drive([&] { return ended.load() == 1; }));
  EXPECT_FALSE(first->own_voice_active.load());

  auto second = start(config(true));
  // Queued without waiting for the report: a line that comes while the voice loads is kept until
  // it is ready.
  core::read_aloud_queue(*second, "Three.");
  // Three texts from the first worker plus the disclosure and "Three." from the second make five.
  ASSERT_TRUE(drive([&] { return own.finished.load() == 5; }));
  EXPECT_EQ(own.spoken(),
            (std::vector<std::string>{std::string(kDisclosure), "One.", "Two.", std::string(kDisclosure), "Three."}));
  EXPECT_TRUE(standard_texts().empty());
  // Read without a lock: each count was stored before `finished` was raised, and the wait above
  // has seen the fifth raise.
  for (std::uint64_t count : own.counts) EXPECT_EQ(count, 1u) << "one hold per text, begun before its first chunk";
  ASSERT_TRUE(drive([&] { return hush_count() == 0; }));
}

TEST_F(ReadAloudWorker, WithdrawingTheOwnVoiceMidLineEndsThatLineThenTheStandardVoiceSpeaksWithoutDisclosure) {
  auto shared = start(config(true));
  own.during = [&](std::string_view text) {
    // The disclosure comes through this hook too and is let pass, so the withdrawal falls in the
    // middle of the line itself.
    if (text != "One.") return;
    EXPECT_TRUE(shared->own_voice_active.load());
    core::read_aloud_revoke(*shared);
    core::read_aloud_queue(*shared, "Two.");
  };
  core::read_aloud_queue(*shared, "One.");
  // Making "Two." resets the hush, so this waits for the end of the standard voice's line and not
  // of "One.".
  ASSERT_TRUE(drive([&] { return standard_texts().size() == 1 && hush_ended(); }));
  EXPECT_EQ(own.spoken(), (std::vector<std::string>{std::string(kDisclosure), "One."}));
  EXPECT_EQ(own.finished.load(), 2) << "the line in the own voice went on to its end";
  EXPECT_EQ(reports(), (std::vector<json>{kOnOwnFast, kWithdrawn}));
  EXPECT_EQ(standard_texts(), std::vector<std::string>{"Two."});
  EXPECT_FALSE(shared->own_voice_active.load());
  EXPECT_EQ(hush_count(), 0u);
}

TEST_F(ReadAloudWorker, AnOwnVoiceThatDoesNotLoadFallsBackToTheStandardVoice) {
  own.fail_load = true;
  auto shared = start(config(true));
  // May be queued before the load has failed; the line is not lost and goes to the standard voice.
  core::read_aloud_queue(*shared, "Hello.");
  ASSERT_TRUE(drive([&] { return hush_ended(); }));
  EXPECT_EQ(reports(), std::vector<json>{kOwnFailed});
  EXPECT_EQ(standard_texts(), std::vector<std::string>{"Hello."});
  EXPECT_TRUE(own.spoken().empty());
  EXPECT_FALSE(shared->own_voice_active.load());
}

TEST_F(ReadAloudWorker, AModelThatTurnedUnreadableBeforeTheLoadIsOwnFailed) {
  ReadAloudConfig made = config(true);
  // This folder is never created, so the real loader finds no model files in it.
  made.own->model_folder = folder.path() / "emptied";
  ReadAloudParts real = parts();
  // The real CPU loader takes the place of the scripted one. `start` always uses the scripted
  // parts, so its steps are repeated below, including the entry in `started` that lets the
  // destructor stop this worker.
  real.cpu_load = own_voice_cpu_load(clock);
  auto shared = read_aloud_start(
      std::move(made), hush,
      [this](const json& record) {
        std::lock_guard lock(reports_mutex);
        records.push_back(record);
      },
      std::move(real));
  ASSERT_TRUE(shared);
  started.push_back(*shared);
  core::read_aloud_queue(**shared, "Hello.");
  ASSERT_TRUE(drive([&] { return hush_ended(); }));
  EXPECT_EQ(reports(), std::vector<json>{kOwnFailed});
  EXPECT_EQ(standard_texts(), std::vector<std::string>{"Hello."});
}

TEST_F(ReadAloudWorker, TheOwnVoiceRefreshesItsLastUsedDayAndAnUnreadableFileIsNoHindrance) {
  ASSERT_TRUE(my_voice_write(voice_file, *protection, some_vector(), 5));
  auto shared = start(config(true));
  // The refresh has to be done by the time of the report, because the file is read right after it.
  ASSERT_TRUE(drive([&] { return !reports().empty(); }));
  auto read = my_voice_read(voice_file, *protection);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->last_used_day, my_voice_today(clock));
  // The configuration carries a default voice, not this one, so the refresh must have kept the
  // vector from the file and changed just the day from 5 to today.
  EXPECT_EQ((*read)->vector, some_vector());

  std::ofstream(voice_file, std::ios::trunc) << "garbage";  // unreadable between the configuration and the load
  auto again = start(config(true));
  // The first worker is still running; its report and the new one make two.
  ASSERT_TRUE(drive([&] { return reports().size() == 2; }));
  EXPECT_EQ(reports().back(), kOnOwnFast);
}

// The adapter's model replaces the CPU's only when the CPU is too slow, the adapter is allowed and has room,
// and the adapter's model loads and measures faster.
TEST(OwnVoicePrepare, TheAdapterModelIsKeptOnlyWhenItMeasuredFaster) {
  struct Case {
    const char* what;
    double cpu;
    bool allowed;
    std::optional<std::uint64_t> free;
    std::optional<double> adapter;  // none: its load fails
    // The speed of the model that is kept, in seconds per frame, so lower is faster.
    double chosen;
    // Tells an adapter passed over from one tried and rejected: "one byte short" and "as fast on
    // the adapter" both keep 0.3, but just the second ran the loader.
    bool adapter_tried;
  };
  // The first case stays on the CPU at 0.1 although the adapter would do 0.01, as speed matters
  // only once the CPU is too slow. Memory is enough from 2'100'000'000 free bytes on, that number
  // included. The adapter has to be strictly faster, so 0.3 against 0.3 keeps the CPU, and 0.0
  // counts as no measurement, not as the best speed.
  const Case cases[] = {
      {"fast enough on the CPU", 0.1, true, 4'000'000'000, 0.01, 0.1, false},
      {"adapter not allowed", 0.3, false, 4'000'000'000, 0.01, 0.3, false},
      {"free memory unknown", 0.3, true, std::nullopt, 0.01, 0.3, false},
      {"one byte short", 0.3, true, 2'099'999'999, 0.01, 0.3, false},
      {"exactly enough, faster", 0.3, true, 2'100'000'000, 0.2, 0.2, true},
      {"slower on the adapter", 0.3, true, 4'000'000'000, 0.4, 0.3, true},
      {"as fast on the adapter", 0.3, true, 4'000'000'000, 0.3, 0.3, true},
      {"measured nothing", 0.3, true, 4'000'000'000, 0.0, 0.3, true},
      {"does not load there", 0.3, true, 4'000'000'000, std::nullopt, 0.3, true},
  };
  for (const Case& c : cases) {
    // New for each case, so the free memory of one case cannot reach the next.
    platform::FakeGpuFacts gpu;
    // 8ull << 30 is 8589934592 bytes, well above the need, so the free memory alone decides.
    gpu.set_adapters({{.index = 0, .name = "Test GPU", .dedicated_memory = 8ull << 30, .software = false}});
    gpu.set_free_memory(0, c.free);
    bool tried = false;
    const auto model = [](double speed) { return OwnVoiceModel{.seconds_per_frame = speed, .speak = {}}; };
    ReadAloudParts parts{
        .cpu_load = [&](const OwnVoiceSetup&, bool,
                        const runtime::Accelerator& where) -> speech::SpeechResult<OwnVoiceModel> {
          EXPECT_TRUE(std::holds_alternative<runtime::Cpu>(where));
          return model(c.cpu);
        },
        .adapter_load = [&](const OwnVoiceSetup&, bool,
                            const runtime::Accelerator& where) -> speech::SpeechResult<OwnVoiceModel> {
          // Set first, so a load that then fails still counts as tried.
          tried = true;
          EXPECT_TRUE(std::holds_alternative<runtime::DirectMl>(where));
          if (!c.adapter) return std::unexpected(speech::SpeechError{.text = "no"});
          return model(*c.adapter);
        },
        .gpu_allowed = [&] { return c.allowed; },
        .gpu = &gpu,
    };
    const std::optional<OwnVoiceModel> chosen = own_voice_prepare({}, false, parts);
    ASSERT_TRUE(chosen) << c.what;
    // An exact comparison of doubles is right here, because the speed is passed through and not
    // calculated.
    EXPECT_EQ(chosen->seconds_per_frame, c.chosen) << c.what;
    EXPECT_EQ(tried, c.adapter_tried) << c.what;
  }
  ReadAloudParts failing{
      .cpu_load = [](const OwnVoiceSetup&, bool, const runtime::Accelerator&) -> speech::SpeechResult<OwnVoiceModel> {
        return std::unexpected(speech::SpeechError{.text = "no"});
      }};
  // With no CPU model there is nothing to fall back on within the own voice, so the result is
  // empty.
  EXPECT_FALSE(own_voice_prepare({}, false, failing));
  EXPECT_FALSE(speech::own_voice_gpu_allowed()) << "no adapter loader for the own voice here";
}

// Sets up a catalogue with one own-voice component and a fake list of services, so
// read_aloud_config can find both a model to look for and a default output to compare with.
class ReadAloudConfigTest : public ::testing::Test {
 protected:
  ReadAloudConfigTest() {
    models::Component voice;
    voice.id = "own-voice";
    voice.role = models::Role::OwnVoice;
    voice.dir = "own-voice";
    for (std::string_view name : speech::kOwnVoiceFiles) voice.files.push_back({.name = std::string(name), .size = 10});
    catalogue.components.push_back(voice);
    // The services hold a pointer to the fixture's own catalogue, so both have to live equally
    // long.
    services.catalogue = &catalogue;
    // The same name appears in the test of the meeting's own output, where a blank device and
    // "Speakers" come to the same thing.
    services.default_output_device = [] { return std::optional<std::string>("Speakers"); };
  }

  Result<ReadAloudConfig> config_of(const settings::Settings& settings) {
    return read_aloud_config(*t.app, settings, services, protection);
  }
  fs::path model_folder() {
    // Resolved as the program does it, from the settings in force, so the app must have been made
    // with make_with before this is called.
    return core::models_dir_resolve(*t.app, t.app->state().settings_in_force(), std::nullopt) / "own-voice";
  }
  void install_model() {
    fs::create_directories(model_folder());
    // Writes one byte where the catalogue says ten; the "everything" case expects this to count as
    // installed.
    for (std::string_view name : speech::kOwnVoiceFiles) std::ofstream(model_folder() / name) << "x";
  }

  core::testing::TestApp t;
  models::Manifest catalogue;
  settings::SettingsServices services;
  platform::FakeDataProtection protection{"me"};
};

TEST_F(ReadAloudConfigTest, TheOwnVoiceNeedsACurrentConsentAReadableFileAndAnInstalledModel) {
  settings::Settings s = settings::settings_default();
  // With the microphone as source the output cannot clash with the meeting's, so these cases are
  // about the own voice alone.
  s.source = "mic";
  s.my_speech_speak_device = " Earphones ";
  s.whisper_rate = 1.5;
  t.make_with(s);
  const fs::path file = *my_voice_path(*t.app);
  const settings::VoiceConsent current{.version = 1, .agreed_at = "2027-01-01T00:00:00Z"};
  // Version 0 was agreed to, but for an older text, and is treated like no consent.
  const settings::VoiceConsent outdated{.version = 0, .agreed_at = "2026-01-01T00:00:00Z"};
  struct Case {
    const char* what;
    std::optional<settings::VoiceConsent> consent;
    bool file;
    bool readable;
    bool model;
    bool own;
  };
  // Each case but the last takes away a single condition, so a failure points to the check that
  // went wrong.
  const Case cases[] = {
      {"no consent", std::nullopt, true, true, true, false},
      {"consent of version 0", outdated, true, true, true, false},
      {"no voice file", current, false, true, true, false},
      {"an unreadable voice file", current, true, false, true, false},
      {"no model", current, true, true, false, false},
      {"everything", current, true, true, true, true},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // Clears what the case before left; otherwise "no voice file" would still find the file of
    // "consent of version 0". A folder that is not there is no error.
    fs::remove_all(file.parent_path(), ignored);
    fs::remove_all(model_folder(), ignored);
    if (c.file && c.readable) {
      ASSERT_TRUE(my_voice_write(file, protection, some_vector(0.5f), 20'000));
    }
    if (c.file && !c.readable) {
      // Needed because a file stream does not create folders, and the clean-up above has just
      // removed this one.
      fs::create_directories(file.parent_path());
      std::ofstream(file) << "not sealed";
    }
    if (c.model) install_model();
    settings::Settings with = s;
    with.voice_consent = c.consent;
    auto made = config_of(with);
    // A missing condition costs the own voice but not the configuration, so reading aloud still
    // works with the standard voice.
    ASSERT_TRUE(made) << c.what << ": " << made.error().message;
    EXPECT_EQ(made->output_device, "Earphones") << c.what;
    EXPECT_EQ(made->standard.language, "en") << c.what;
    EXPECT_EQ(made->standard.rate, 1.5) << c.what;
    EXPECT_FALSE(made->korean) << c.what;
    // Stops the test on a mismatch, because the lines below look inside the own voice.
    ASSERT_EQ(made->own.has_value(), c.own) << c.what;
    if (!c.own) continue;
    EXPECT_EQ(made->own->model_folder, model_folder());
    EXPECT_EQ(made->own->file, file);
    EXPECT_EQ(made->own->voice.vector, some_vector(0.5f));
    EXPECT_EQ(made->own->voice.last_used_day, 20'000u);
  }
}

TEST_F(ReadAloudConfigTest, TheMeetingsOwnOutputIsTheOnlyError) {
  settings::Settings s = settings::settings_default();
  t.make_with(s);
  // Changed after the app was made: the function goes by the settings it is given, not by those in
  // force.
  s.source = "system";
  s.my_speech_speak_device = "";
  // A blank device means the default output, which is what a meeting taken from the system's sound
  // is heard on.
  EXPECT_EQ(config_of(s).error().message, "same-device");
  // Naming that same output is refused just as the blank is.
  s.my_speech_speak_device = "Speakers";
  EXPECT_EQ(config_of(s).error().message, "same-device");
  s.my_speech_speak_device = "Cable";
  auto made = config_of(s);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->output_device, "Cable");
  // With the microphone as source a blank device is no longer an error, and it comes back as no
  // device instead of an empty name.
  s.source = "mic";
  s.my_speech_speak_device = "   ";
  made = config_of(s);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->output_device, std::nullopt) << "blank: the default output";
}

}  // namespace
}  // namespace tavro::app::assist
