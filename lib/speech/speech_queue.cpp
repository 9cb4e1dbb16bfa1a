/*
 * Reads queued lines aloud on one worker thread, taking up the newest and counting those it passes
 * over. speech_queue_start joins two halves: SpeechQueue, which callers hold and which trims and
 * sends lines, and Worker, which receives them and passes audio from the cloud or a LineReader to
 * the LinePlayer. They share a channel, the counters, the error slot, the player and the stop
 * flag, but the worker holds no reference to SpeechQueue. Letting go of the last output therefore
 * closes the queue through its destructor.
 */
#include "speech/speech_queue.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "base/channel.h"
#include "base/text.h"
#include "base/thread.h"
#include "base/unicode.h"
#include "speech/voice_id.h"

namespace tavro::speech {
namespace {

// SpeechItem: one queued line; `text` is trimmed and never empty, `language` as the caller gave it.
struct SpeechItem {
  std::string text;
  std::string language;
  std::optional<std::uint32_t> speaker;
};

// ErrorSlot: the language the queue found no voice for, set at most once by the worker.
struct ErrorSlot {
  std::mutex mutex;
  std::optional<std::string> language;
};

class AudioOutputPlayer final : public LinePlayer {
 public:
  explicit AudioOutputPlayer(std::shared_ptr<AudioOutput> output) : output_(std::move(output)) {}
  bool play(AudioChunk chunk) override { return output_play(*output_, std::move(chunk)); }
  void wait() override { output_wait(*output_); }
  void clear() override { output_clear(*output_); }

 private:
  std::shared_ptr<AudioOutput> output_;
};

// Worker: everything the worker thread owns.
struct Worker {
  base::Receiver<SpeechItem> lines;
  VoiceConfig config;
  SpeechQueueParts parts;
  std::shared_ptr<SpeechCounters> counters;
  std::shared_ptr<ErrorSlot> error;
  std::shared_ptr<base::StopFlag> stop;

  void run();
  bool read(const SpeechItem& item, LineReader& reader);
  void skip_the_rest(std::uint64_t in_hand);
};

// Runs once the stop is up. The destructor has closed the sender by then, so no new line can
// arrive and the loop ends.
void Worker::skip_the_rest(std::uint64_t in_hand) {
  std::uint64_t dropped = in_hand;
  while (lines.try_recv()) ++dropped;
  if (dropped > 0) counters->skipped.fetch_add(dropped);
}

// Returns true when the line counts as read: the output took at least one chunk, or the local
// voices reported success and no chunk was passed on.
bool Worker::read(const SpeechItem& item, LineReader& reader) {
  std::optional<std::string> voice;
  // The rotation's voice applies only to a line with a speaker and a matching language. Otherwise
  // `voice` stays empty and the synthesizer chooses. The cloud is not given this voice.
  if (parts.rotation && item.speaker && parts.rotation->voice_rotation_matches(item.language)) {
    if (auto entry = parts.rotation->voice_for(*item.speaker)) voice = std::move(entry->id);
  }
  bool first = true;
  bool played = false;
  const ChunkSink line_sink = [&](AudioChunk chunk) {
    if (stop->load()) return;  // closing: the rest of the line is not played
    if (first && config.observer) config.observer->line_started();
    first = false;
    if (!config.played) {
      if (parts.player->play(std::move(chunk))) played = true;
      return;
    }
    // play takes the chunk away, so a copy is kept for config.played, which hears only of chunks
    // the output accepted.
    AudioChunk kept = chunk;
    if (!parts.player->play(std::move(chunk))) return;
    played = true;
    config.played(kept);
  };
  if (config.cloud) {
    bool cloud_audio = false;
    const ChunkSink cloud_sink = [&](AudioChunk chunk) {
      // Set before the stop and the output have their say: once the cloud has sent audio, a local
      // voice must not begin the same line again.
      cloud_audio = true;
      line_sink(std::move(chunk));
    };
    const bool spoken = config.cloud->speak(item.text, item.language, config.rate, cloud_sink);
    // A cloud that succeeds without audio also ends here, with `played` still false, so the line
    // counts as failed.
    if (spoken || cloud_audio) {
      parts.player->wait();
      return played;
    }
  }
  const SpeechResult<void> spoken = reader.speak_line(item.text, item.language, voice, line_sink);
  parts.player->wait();
  // With no chunk passed on, the reader's own result decides. After a chunk, an error no longer
  // matters, only whether the output took one.
  if (first) return spoken.has_value();
  return played;
}

void Worker::run() {
  std::unique_ptr<LineReader> reader = parts.reader(stop);
  if (reader->korean_unreadable(config)) {
    std::lock_guard lock(error->mutex);
    if (!error->language) error->language = config.language;
  }
  std::optional<SpeechItem> next_line;
  for (;;) {
    if (!next_line) {
      next_line = lines.recv();
      if (!next_line) break;
    }
    // Drains the channel down to its newest line. With "second" in hand and "third" and "fourth"
    // waiting, "fourth" is read and dropped is 2.
    std::uint64_t dropped = 0;
    while (auto newer = lines.try_recv()) {
      next_line = std::move(*newer);
      ++dropped;
    }
    if (dropped > 0) counters->skipped.fetch_add(dropped);
    if (stop->load()) {
      skip_the_rest(1);
      break;
    }
    const bool was_read = read(*next_line, *reader);
    next_line.reset();
    if (!was_read) {
      counters->failed.fetch_add(1);
      continue;
    }
    counters->read.fetch_add(1);
    if (!config.observer || stop->load()) continue;
    auto waiting = lines.try_recv();
    // Only an empty channel is worth the wait on the clock. A closed one keeps its Closed error
    // and ends the loop below, and a line found either way goes round as next_line, where newer
    // ones may still replace it.
    if (!waiting && waiting.error() == base::RecvError::Empty) waiting = lines.recv_for(kIdleLook, *parts.clock);
    if (waiting) {
      next_line = std::move(*waiting);
    } else if (waiting.error() == base::RecvError::Closed) {
      break;
    } else {
      config.observer->went_idle();
    }
  }
  if (config.observer) config.observer->went_idle();
  reader.reset();
}

class SpeechQueue final : public SpeechOutput {
 public:
  SpeechQueue(base::Sender<SpeechItem> lines, std::shared_ptr<SpeechCounters> counters,
              std::shared_ptr<ErrorSlot> error, std::shared_ptr<OutputNotice> notice,
              std::shared_ptr<LinePlayer> player, std::shared_ptr<base::StopFlag> stop)
      : lines_(std::move(lines)),
        counters_(std::move(counters)),
        error_(std::move(error)),
        notice_(std::move(notice)),
        player_(std::move(player)),
        stop_(std::move(stop)) {}

  // The order matters. Closing the sender ends a worker blocked in recv, the stop makes line_sink
  // drop later chunks, and clear, coming after it, releases a worker that waits for playback. Only
  // then can join return soon. It must not run on the worker thread, which would be joining
  // itself.
  ~SpeechQueue() override {
    {
      std::lock_guard lock(lines_mutex_);
      lines_.reset();
    }
    stop_->store(true);
    player_->clear();
    worker_.join();
  }

  void set_worker(base::Thread worker) { worker_ = std::move(worker); }

  void speech_output_say(std::string_view text, std::string_view language,
                         std::optional<std::uint32_t> speaker) override {
    const std::string_view trimmed = base::trim_white_space(text);
    if (trimmed.empty()) return;
    // The lock spans the check and the send, so a close cannot fall between them. `given` rises
    // after the send, so another thread may briefly see a line counted read before it is counted
    // given.
    std::lock_guard lock(lines_mutex_);
    if (lines_.is_closed()) return;
    if (lines_.send(SpeechItem{std::string(trimmed), std::string(language), speaker})) counters_->given.fetch_add(1);
  }

  std::optional<std::string> speech_output_status() const override {
    std::lock_guard lock(notice_->mutex);
    return notice_->pending;
  }

  std::optional<std::string> speech_output_error() override {
    std::lock_guard lock(error_->mutex);
    return std::exchange(error_->language, std::nullopt);
  }

  void speech_output_play_aloud() override {
    std::lock_guard lock(notice_->mutex);
    notice_->allow = true;
  }

 private:
  std::mutex lines_mutex_;
  base::Sender<SpeechItem> lines_;  // guarded by lines_mutex_; reset on close
  const std::shared_ptr<SpeechCounters> counters_;
  const std::shared_ptr<ErrorSlot> error_;
  const std::shared_ptr<OutputNotice> notice_;
  const std::shared_ptr<LinePlayer> player_;
  const std::shared_ptr<base::StopFlag> stop_;
  base::Thread worker_;
};

class SynthesizerReader final : public LineReader {
 public:
  SynthesizerReader(const VoiceConfig& config, SynthesizerServices services)
      : synthesizer_(config, std::move(services)) {}
  bool korean_unreadable(const VoiceConfig& config) override { return speech::korean_unreadable(synthesizer_, config); }
  SpeechResult<void> speak_line(std::string_view text, std::string_view language, std::optional<std::string_view> voice,
                                const ChunkSink& sink) override {
    return synthesizer_.speak_line(text, language, voice, sink);
  }

 private:
  Synthesizer synthesizer_;
};

}  // namespace

bool korean_unreadable(Synthesizer& synthesizer, const VoiceConfig& config) {
  // For "ko-KR" a Korean voice that loads settles it at once. If it does not load, "KO" still
  // matches the subtag whatever its case, while "korean" does not.
  if (synthesizer.uses_korean_voice(config.language, std::nullopt) &&
      synthesizer.korean_voice_get(config.language) != nullptr) {
    return false;
  }
  return base::iequals_ascii(primary_subtag(config.language), "ko") && !config.cloud &&
         !synthesizer.synthesizer_can_speak(config.language);
}

std::shared_ptr<LinePlayer> output_player(std::shared_ptr<AudioOutput> output) {
  return std::make_shared<AudioOutputPlayer>(std::move(output));
}

std::unique_ptr<LineReader> synthesizer_reader(const VoiceConfig& config, SynthesizerServices services) {
  return std::make_unique<SynthesizerReader>(config, std::move(services));
}

SpeechResult<StartedSpeech> speech_queue_start(const VoiceConfig& config, SpeechQueueParts parts) {
  auto counters = std::make_shared<SpeechCounters>();
  auto [sender, receiver] = base::unbounded_channel<SpeechItem>();
  auto error = std::make_shared<ErrorSlot>();
  auto stop = std::make_shared<base::StopFlag>(false);
  // Copied before `parts` is moved into the worker, because the caller gets the same rotation back
  // and can change voices while the queue runs.
  std::shared_ptr<VoiceRotation> rotation = parts.rotation;
  auto queue = std::make_shared<SpeechQueue>(std::move(sender), counters, error, parts.notice, parts.player, stop);
  auto worker = std::make_shared<Worker>(Worker{.lines = std::move(receiver),
                                                .config = config,
                                                .parts = std::move(parts),
                                                .counters = counters,
                                                .error = error,
                                                .stop = stop});
  auto thread = base::spawn_thread({.name = std::string(kSpeakingThreadName)}, [worker] { worker->run(); });
  if (!thread) {
    // The queue closes without a worker: nothing waits on it.
    return std::unexpected(SpeechError::device(thread.error().message));
  }
  queue->set_worker(std::move(*thread));
  return StartedSpeech{.output = std::move(queue), .counters = std::move(counters), .rotation = std::move(rotation)};
}

}  // namespace tavro::speech
