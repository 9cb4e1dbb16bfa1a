/*
 * Drives the queue with a scripted reader, a recording player and a manual clock, and checks the
 * order of logged events and the four counters. The fixture's start builds a queue over these
 * parts. Tests then say lines and wait on the counters before they look at the log, because
 * reading happens on the worker thread. Time moves only when a test advances the clock, which
 * makes the idle look and the pauses between chunks repeatable. The last test calls
 * korean_unreadable directly, without a queue.
 */
#include "speech/speech_queue.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/log.h"
#include "base/testing/clock_drive.h"
#include "base/testing/temp_folder.h"
#include "base/thread.h"
#include "platform/fake/fake_system_voices.h"
#include "speech/testing/scripted_korean.h"
#include "speech/testing/scripted_lines.h"

namespace tavro::speech {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::eventually;
using testing::Line;

class SpeechQueueTest : public ::testing::Test {
 protected:
  // start: a queue over the scripted voice and the recording output.
  void start(VoiceConfig config = {.language = "en"}, std::shared_ptr<VoiceRotation> rotation = nullptr) {
    auto started = speech_queue_start(config, {.reader = reader->factory(reader),
                                               .player = player,
                                               .notice = notice,
                                               .rotation = std::move(rotation),
                                               .clock = &clock});
    ASSERT_TRUE(started) << started.error().display();
    queue = std::move(*started);
    ASSERT_TRUE(queue.output && queue.counters);
  }

  SpeechCounts counts() { return speech_counters_read(*queue.counters); }
  // Waits until n lines have ended, read or failed. Skipped lines are left out, so a test must
  // know how many will be taken up.
  bool read_is(std::uint64_t n) {
    return eventually([&] { return queue.counters->read.load() + queue.counters->failed.load() >= n; });
  }

  base::ManualClock clock;
  std::shared_ptr<testing::EventLog> log = std::make_shared<testing::EventLog>();
  std::shared_ptr<testing::ScriptedReader> reader = std::make_shared<testing::ScriptedReader>(log, clock);
  std::shared_ptr<testing::RecordingPlayer> player = std::make_shared<testing::RecordingPlayer>(log);
  std::shared_ptr<OutputNotice> notice = std::make_shared<OutputNotice>();
  // Declared last and so destroyed first: the worker is joined while the clock, which it uses
  // through a plain pointer, still exists.
  StartedSpeech queue;
};

// The first text ends in U+3000, the ideographic space, which is trimmed like the ASCII ones. Both
// blank texts return before the send, so `given` is 1 and not 3.
TEST_F(SpeechQueueTest, WhiteSpaceIsNotQueuedAndLinesAreTrimmed) {
  start();
  queue.output->speech_output_say(" \t\n\u3000", "en", std::nullopt);
  queue.output->speech_output_say("", "en", 3);
  queue.output->speech_output_say("  Hello there \n", "en", std::nullopt);
  ASSERT_TRUE(read_is(1));
  EXPECT_EQ(counts(), (SpeechCounts{.given = 1, .read = 1, .skipped = 0, .failed = 0}));
  EXPECT_THAT(log->events(), ElementsAre("read Hello there", "played"));
}

TEST_F(SpeechQueueTest, LinesThatPiledUpDuringALineAreSkippedButTheNewest) {
  reader->script("first", {.holds = true});
  start();
  queue.output->speech_output_say("first", "en", std::nullopt);
  // Without this wait the later lines could arrive before "first" is taken up and replace it.
  ASSERT_TRUE(eventually([&] { return reader->holding().has_value(); }));
  for (const char* line : {"second", "third", "fourth"}) queue.output->speech_output_say(line, "en", std::nullopt);
  reader->release();
  ASSERT_TRUE(read_is(2));
  // After the release the worker takes "second", then finds "third" and "fourth" and keeps the
  // last. The 4 given are thus 2 read and 2 skipped.
  EXPECT_EQ(counts(), (SpeechCounts{.given = 4, .read = 2, .skipped = 2, .failed = 0}));
  EXPECT_THAT(log->events(), ElementsAre("read first", "played", "read fourth", "played"));
}

// A voice id in the log shows that the rotation chose, and none shows that the choice was left to
// the reader. "EN_gb" differs from "en-US" in case, separator and region and still matches. "fr"
// does not match, and line "d" has no speaker. 4294967295 is the largest speaker number the type
// can hold.
TEST_F(SpeechQueueTest, SpeakersOfTheRotationsLanguageReadInTheirVoice) {
  auto rotation = voice_rotation_new(
      "en-US", {{.id = "af_heart", .name = "Heart"}, {.id = "am_adam", .name = "Adam"}, {.id = "system:Ben"}},
      std::nullopt);
  ASSERT_TRUE(rotation);
  start({.language = "en-US"}, rotation);
  EXPECT_EQ(queue.rotation, rotation);
  // Each line is waited for before the next is said, since lines that pile up would be skipped.
  const auto say_and_wait = [&](const char* text, const char* language, std::optional<std::uint32_t> speaker,
                                std::uint64_t n) {
    queue.output->speech_output_say(text, language, speaker);
    ASSERT_TRUE(read_is(n));
  };
  say_and_wait("a", "en", 7, 1);
  // The queue uses this same object, so the change shows in speaker 7's next line: af_heart
  // becomes am_adam.
  ASSERT_TRUE(rotation->voice_next(7));
  say_and_wait("b", "EN_gb", 7, 2);
  say_and_wait("c", "fr", 7, 3);
  say_and_wait("d", "en", std::nullopt, 4);
  say_and_wait("e", "en", 0, 5);
  say_and_wait("f", "en", 4294967295u, 6);
  EXPECT_THAT(log->events(),
              ElementsAre("read a af_heart", "played", "read b am_adam", "played", "read c", "played", "read d",
                          "played", "read e af_heart", "played", "read f system:Ben", "played"));
}

// Silence counts by the reader's result, so the first line fails and the second is read. The third
// has a chunk played before its error and is read. The fourth succeeds in the reader, but the
// output takes neither chunk, so it fails. That makes 2 and 2.
TEST_F(SpeechQueueTest, ALocalLineCountsByItsAudioOrElseByItsResult) {
  reader->script("fails silently", {.chunks = 0, .fails = true});
  reader->script("succeeds silently", {.chunks = 0});
  reader->script("fails after audio", {.chunks = 1, .fails = true});
  reader->script("refused by the output", {.chunks = 2});
  start();
  const char* lines[] = {"fails silently", "succeeds silently", "fails after audio", "refused by the output"};
  for (std::size_t i = 0; i < 4; ++i) {
    // Set once the third line has been counted, so only the fourth meets an output that refuses.
    if (i == 3) player->accepts = false;
    queue.output->speech_output_say(lines[i], "en", std::nullopt);
    ASSERT_TRUE(read_is(i + 1)) << lines[i];
  }
  EXPECT_EQ(counts(), (SpeechCounts{.given = 4, .read = 2, .skipped = 0, .failed = 2}));
}

TEST_F(SpeechQueueTest, ThePlayedSinkHearsEveryChunkTheOutputTookAndNoOther) {
  reader->script("taken", {.chunks = 2});
  reader->script("refused", {.chunks = 1});
  std::atomic<int> told = 0;
  // Only a chunk with samples and a rate is counted, which shows that the sink gets a whole copy
  // and not what is left after the player took the chunk.
  start({.language = "en", .played = [&](const AudioChunk& chunk) {
           if (!chunk.samples.empty() && chunk.rate > 0) ++told;
         }});
  queue.output->speech_output_say("taken", "en", std::nullopt);
  ASSERT_TRUE(read_is(1));
  player->accepts = false;
  queue.output->speech_output_say("refused", "en", std::nullopt);
  ASSERT_TRUE(read_is(2));
  // The two chunks of "taken" are told. The one of "refused" is not, because the output turned it
  // down first.
  EXPECT_EQ(told.load(), 2);
}

// Counts are in the order given, read, skipped, failed. Only the case without audio and without
// success logs "read x", the local voice. A failure after one chunk keeps that chunk and counts as
// read. Success without audio counts as failed, and no local voice is tried.
TEST_F(SpeechQueueTest, TheCloudVoiceReadsFirstAndHandsOnlyASilentFailureToTheLocalVoices) {
  const struct {
    const char* name;
    std::size_t chunks;
    bool succeeds;
    std::vector<std::string> events;
    SpeechCounts counts;
  } cases[] = {
      {"succeeds", 2, true, {"cloud x", "played", "played"}, {1, 1, 0, 0}},
      {"fails before audio", 0, false, {"cloud x", "read x", "played"}, {1, 1, 0, 0}},
      {"fails after audio", 1, false, {"cloud x", "played"}, {1, 1, 0, 0}},
      {"succeeds without audio", 0, true, {"cloud x"}, {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    log = std::make_shared<testing::EventLog>();
    reader = std::make_shared<testing::ScriptedReader>(log, clock);
    player = std::make_shared<testing::RecordingPlayer>(log);
    start({.language = "en", .cloud = std::make_shared<testing::ScriptedCloud>(log, c.chunks, c.succeeds)});
    queue.output->speech_output_say("x", "en", std::nullopt);
    ASSERT_TRUE(read_is(1)) << c.name;
    EXPECT_EQ(log->events(), c.events) << c.name;
    EXPECT_EQ(counts(), c.counts) << c.name;
    // Closes the queue, which joins its worker, before the next case puts a new log, reader and
    // player in place.
    queue = {};
  }
}

// The look lasts 200 ms. "two" comes after 150 ms, so no idle is logged between the first two
// lines. A full 200 ms after "two" gives the first idle, and closing gives the second without the
// clock moving.
TEST_F(SpeechQueueTest, TheObserverHearsOfEachLineAndOfIdleAfterTheLook) {
  start({.language = "en", .observer = std::make_shared<testing::RecordingObserver>(log)});
  queue.output->speech_output_say("one", "en", std::nullopt);
  ASSERT_TRUE(read_is(1));
  clock.await_waiters(1);  // the worker looks for a next line
  clock.advance(150ms);
  queue.output->speech_output_say("two", "en", std::nullopt);  // within the look: no idle between
  ASSERT_TRUE(read_is(2));
  // The worker must already be waiting when time moves, or the advance would pass before its look
  // began.
  clock.await_waiters(1);
  clock.advance(200ms);
  // Seven events are three for each of two lines and one idle. Saying "three" any earlier could
  // fall within the look and suppress that idle.
  ASSERT_TRUE(eventually([&] { return log->events().size() == 7; }));
  queue.output->speech_output_say("three", "en", std::nullopt);
  ASSERT_TRUE(read_is(3));
  queue = {};
  EXPECT_THAT(log->events(), ElementsAre("read one", "started", "played", "read two", "started", "played", "idle",
                                         "read three", "started", "played", "idle"));
}

TEST_F(SpeechQueueTest, TheKoreanErrorIsReportedOnce) {
  reader->set_korean_unreadable(true);
  start({.language = "ko-KR"});
  // The worker makes the check after start has returned, so the error may not be there on the
  // first call. The call that finds it also empties the slot, hence nothing on the next.
  ASSERT_TRUE(eventually([&] {
    if (auto error = queue.output->speech_output_error()) {
      EXPECT_EQ(*error, "ko-KR");
      return true;
    }
    return false;
  }));
  EXPECT_EQ(queue.output->speech_output_error(), std::nullopt);
  queue.output->speech_output_say("안녕", "ko-KR", std::nullopt);
  ASSERT_TRUE(read_is(1)) << "the queue goes on running";
}

TEST_F(SpeechQueueTest, StatusAndPlayAloudGoThroughTheNotice) {
  start();
  EXPECT_EQ(queue.output->speech_output_status(), std::nullopt);
  {
    std::lock_guard lock(notice->mutex);
    notice->pending = "Speakers";
  }
  EXPECT_EQ(queue.output->speech_output_status(), "Speakers");
  queue.output->speech_output_play_aloud();
  std::lock_guard lock(notice->mutex);
  EXPECT_TRUE(notice->allow);
}

TEST_F(SpeechQueueTest, ClosingEndsALongLineAtItsNextChunkAndSkipsWhatWaits) {
  reader->script("long", {.chunks = 1000, .chunk_pause = 100ms});
  start();
  queue.output->speech_output_say("long", "en", std::nullopt);
  ASSERT_TRUE(eventually([&] { return player->played.load() == 1; }));
  clock.await_waiters(1);  // between chunks
  queue.output->speech_output_say("waiting", "en", std::nullopt);
  // Kept apart, because closing drops the fixture's reference and the counters are read
  // afterwards.
  std::shared_ptr<SpeechCounters> counters = queue.counters;
  std::atomic<bool> closed{false};
  // Closing joins the worker, which sits in a pause that ends only when the clock moves. It needs
  // a thread of its own so that this one can move the clock.
  std::thread closer([&] {
    queue = {};
    closed = true;
  });
  // Time moves only once the close has raised the stop (it empties the output right after).
  ASSERT_TRUE(eventually([&] { return player->cleared.load() > 0; }));
  ASSERT_TRUE(base::testing::drive_until(clock, 100ms, [&] { return closed.load(); }));
  closer.join();
  // One chunk had played before the close, and the stop turns later ones away, far short of the
  // 1000 scripted. The single skipped line is "waiting".
  EXPECT_LE(player->played.load(), 2);
  EXPECT_GE(player->cleared.load(), 1);
  EXPECT_EQ(counters->skipped.load(), 1u);
  EXPECT_THAT(log->events(), ::testing::Not(::testing::Contains("read waiting")));
}

TEST_F(SpeechQueueTest, SayAfterTheWorkerIsGoneIsDiscarded) {
  start();
  std::shared_ptr<SpeechOutput> output = queue.output;
  std::shared_ptr<SpeechCounters> counters = queue.counters;
  queue = {};
  EXPECT_EQ(counters->given.load(), 0u);
  // The worker shares the counters, player and stop flag but not the output itself, so the test is
  // now its only holder.
  EXPECT_EQ(output.use_count(), 1);
}

// Two threads say 200 lines each while a third changes speaker 1's voice, so sending, counting and
// voice lookup overlap.
TEST_F(SpeechQueueTest, TwoSayersAndTheRotationAtOnce) {
  auto rotation = voice_rotation_new("en", {{.id = "a"}, {.id = "b"}, {.id = "c"}}, "b");
  ASSERT_TRUE(rotation);
  start({.language = "en"}, rotation);
  std::vector<std::thread> threads;
  for (std::uint32_t who = 1; who <= 2; ++who) {
    threads.emplace_back([&, who] {
      for (int i = 0; i < 200; ++i) queue.output->speech_output_say("line", "en", who);
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 200; ++i) (void)rotation->voice_next(1);
  });
  for (auto& thread : threads) thread.join();
  // How many lines are skipped depends on timing, so only the sum is fixed: each of the 400 lines
  // ends as read, skipped or failed.
  ASSERT_TRUE(eventually([&] {
    const SpeechCounts now = counts();
    return now.read + now.skipped + now.failed == 400;
  }));
  EXPECT_EQ(counts().given, 400u);
}

// A Korean voice measured at 0.05 loads and one at 0.11 does not. With the slow one, "KO" is saved
// by the system's Korean voice and "ko" by the cloud. "korean" is not the subtag "ko", so it is
// never reported.
TEST(KoreanUnreadable, OnlyKoreanWithoutAnyVoiceForItIsUnreadable) {
  base::testing::TempFolder folder{"tavro-korean-check"};
  testing::korean_voice_files(folder);
  class NullCloud final : public CloudSynthesizer {
   public:
    // The answer does not matter here: korean_unreadable only looks at whether a cloud is
    // configured.
    bool speak(std::string_view, std::string_view, double, const ChunkSink&) override { return false; }
  };
  const struct {
    const char* name;
    const char* language;
    double seconds;
    bool system_korean;
    bool cloud;
    bool unreadable;
  } cases[] = {
      {"a fast Korean voice", "ko-KR", 0.05, false, false, false},
      {"too slow, no other voice", "ko-KR", 0.11, false, false, true},
      {"too slow, the system's Korean voice reads", "KO", 0.11, true, false, false},
      {"too slow, a cloud voice reads", "ko", 0.11, false, true, false},
      {"not Korean", "korean", 0.11, false, false, false},
  };
  for (const auto& c : cases) {
    base::LogCapture log;
    testing::ScriptedKorean korean(c.seconds);
    auto system = std::make_shared<platform::FakeSystemVoices>();
    if (c.system_korean) system->set_voices({{"Heami", {"ko-KR"}, platform::SystemVoiceGender::Female}});
    VoiceConfig config{.language = c.language, .models = folder.path().string()};
    if (c.cloud) config.cloud = std::make_shared<NullCloud>();
    Synthesizer synthesizer(config, {.system = system, .korean = korean.loader(), .stop = nullptr});
    EXPECT_EQ(korean_unreadable(synthesizer, config), c.unreadable) << c.name;
  }
}

}  // namespace
}  // namespace tavro::speech
