// For the speech queue's tests: a scripted local voice, a recording output and an observer, all writing to
// one ordered log of what happened, and a wait for the worker's progress.
//
//   auto log = std::make_shared<EventLog>();
//   auto reader = std::make_shared<ScriptedReader>(log);
//   reader->script("Hello", {.chunks = 2});
//   auto started = speech_queue_start(config, {.reader = reader->factory(), .player = player, ...});
//   ASSERT_TRUE(eventually([&] { return started->counters->read == 1; }));
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/testing/eventually.h"
#include "speech/speech_queue.h"

namespace tavro::speech::testing {

// eventually: whether `done` holds within 10 s of real time (the worker runs on its own thread).
inline bool eventually(const std::function<bool()>& done) {
  return base::testing::eventually(done, std::chrono::seconds(10));
}

// EventLog: "read <text> [<voice>]", "started", "played", "idle", "cloud <text>", in order. Any thread.
class EventLog {
 public:
  void add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// Line: how the scripted voice reads one text.
struct Line {
  std::size_t chunks = 1;                     // chunks delivered
  bool fails = false;                         // the result after the chunks
  bool holds = false;                         // waits for release() before its first chunk
  std::optional<base::Duration> chunk_pause;  // sleeps this long on the clock before each chunk after the first
};

class ScriptedReader final : public LineReader {
 public:
  ScriptedReader(std::shared_ptr<EventLog> log, base::Clock& clock) : log_(std::move(log)), clock_(clock) {}

  void script(const std::string& text, Line line) { lines_[text] = line; }
  void set_korean_unreadable(bool answer) { korean_unreadable_ = answer; }

  // holding: the text a holding line waits with, once it waits.
  std::optional<std::string> holding() {
    std::lock_guard lock(mutex_);
    return holding_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

  bool korean_unreadable(const VoiceConfig&) override { return korean_unreadable_; }

  SpeechResult<void> speak_line(std::string_view text, std::string_view, std::optional<std::string_view> voice,
                                const ChunkSink& sink) override {
    log_->add("read " + std::string(text) + (voice ? " " + std::string(*voice) : std::string()));
    const auto found = lines_.find(std::string(text));
    const Line line = found == lines_.end() ? Line{} : found->second;
    if (line.holds) {
      std::unique_lock lock(mutex_);
      holding_ = std::string(text);
      cv_.wait(lock, [&] { return released_; });
      holding_.reset();
      released_ = false;
    }
    for (std::size_t i = 0; i < line.chunks; ++i) {
      if (i > 0 && line.chunk_pause) clock_.sleep_for(*line.chunk_pause);
      if (stop_ && stop_->load()) return {};
      sink(AudioChunk{std::vector<float>(4, 0.5f), 24000});
    }
    if (line.fails) return std::unexpected(SpeechError::synthesis("scripted failure"));
    return {};
  }

  // factory: the reader factory of SpeechQueueParts, handing out this reader (kept alive by the test).
  std::function<std::unique_ptr<LineReader>(std::shared_ptr<const base::StopFlag>)> factory(
      std::shared_ptr<ScriptedReader> self) {
    return [self](std::shared_ptr<const base::StopFlag> stop) -> std::unique_ptr<LineReader> {
      self->stop_ = std::move(stop);
      return std::make_unique<Borrowed>(self);
    };
  }

 private:
  // Borrowed: the queue's handle on the shared reader.
  class Borrowed final : public LineReader {
   public:
    explicit Borrowed(std::shared_ptr<ScriptedReader> reader) : reader_(std::move(reader)) {}
    bool korean_unreadable(const VoiceConfig& config) override { return reader_->korean_unreadable(config); }
    SpeechResult<void> speak_line(std::string_view text, std::string_view language,
                                  std::optional<std::string_view> voice, const ChunkSink& sink) override {
      return reader_->speak_line(text, language, voice, sink);
    }

   private:
    std::shared_ptr<ScriptedReader> reader_;
  };

  const std::shared_ptr<EventLog> log_;
  base::Clock& clock_;
  std::map<std::string, Line> lines_;  // set before the queue starts
  std::atomic<bool> korean_unreadable_{false};
  std::shared_ptr<const base::StopFlag> stop_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<std::string> holding_;
  bool released_ = false;
};

// RecordingPlayer: takes chunks while `accepts`, logging "played"; wait returns at once.
class RecordingPlayer final : public LinePlayer {
 public:
  explicit RecordingPlayer(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
  bool play(AudioChunk) override {
    if (!accepts.load()) return false;
    played.fetch_add(1);
    log_->add("played");
    return true;
  }
  void wait() override {}
  void clear() override { cleared.fetch_add(1); }

  std::atomic<bool> accepts{true};
  std::atomic<int> played{0};
  std::atomic<int> cleared{0};

 private:
  std::shared_ptr<EventLog> log_;
};

// RecordingObserver: logs "started" and "idle".
class RecordingObserver final : public SpeakingObserver {
 public:
  explicit RecordingObserver(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
  void line_started() override { log_->add("started"); }
  void went_idle() override { log_->add("idle"); }

 private:
  std::shared_ptr<EventLog> log_;
};

// ScriptedCloud: delivers `chunks` chunks, then answers `succeeds`; logs "cloud <text>".
class ScriptedCloud final : public CloudSynthesizer {
 public:
  ScriptedCloud(std::shared_ptr<EventLog> log, std::size_t chunks, bool succeeds)
      : log_(std::move(log)), chunks_(chunks), succeeds_(succeeds) {}
  bool speak(std::string_view text, std::string_view, double, const ChunkSink& sink) override {
    log_->add("cloud " + std::string(text));
    for (std::size_t i = 0; i < chunks_; ++i) sink(AudioChunk{std::vector<float>(4, 0.25f), 24000});
    return succeeds_;
  }

 private:
  std::shared_ptr<EventLog> log_;
  std::size_t chunks_;
  bool succeeds_;
};

}  // namespace tavro::speech::testing
