// AudioOutput: speech played on an output device chosen by its display name, or on the system's default.
// A caller opens it, hands it chunks with output_play and waits with output_wait for the line to drain.
// Before every play and on every 100 ms of waiting, a check follows the device: a lost device or a failed
// stream is re-opened, and an output without a name follows the system's default. With a notice (the
// speech queue), speech on a personal device (headphones, headsets) never moves by itself to a
// loudspeaker or an unclassified device: when the personal device is lost, the output stops and the notice
// names the device it would move to until the user allows the move, a personal device becomes the default,
// or the lost device comes back.
//
//   auto notice = std::make_shared<OutputNotice>();
//   auto output = TAVRO_TRY(output_open({.playback = playback}, settings.whisper_device, notice));
//   for (auto& chunk : chunks) output_play(*output, std::move(chunk));   // false: not ready, dropped
//   output_wait(*output);
//
// Locks: the output lock (held for every check, re-opens included) may be held while the notice lock or the
// queue lock is taken, never the other way round.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "speech/audio_chunk.h"
#include "speech/play/opened_output.h"
#include "speech/play/output_queue.h"
#include "speech/speech_error.h"

namespace tavro::speech {

// OutputNotice: shared with the speech queue. `pending`: the output has stopped because its personal
// device was lost, and this is the default device's display name it would move to (empty when that has no
// name); `allow`: the user allowed the move.
struct OutputNotice {
  std::mutex mutex;
  std::optional<std::string> pending;
  bool allow = false;
};

// output_notice_clear: pending none, allow false.
void output_notice_clear(OutputNotice& notice);

class AudioOutput {
 public:
  AudioOutput(OutputServices services, std::optional<std::string> name, std::shared_ptr<OutputQueue> queue,
              std::unique_ptr<OpenedOutput> opened, std::shared_ptr<OutputNotice> notice);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

 private:
  friend std::optional<std::uint32_t> output_check(AudioOutput& output);
  friend bool output_play(AudioOutput& output, AudioChunk chunk);
  friend void output_wait(AudioOutput& output);
  friend void output_clear(AudioOutput& output);

  bool reopen_locked();

  const OutputServices services_;
  const std::optional<std::string> name_;
  const std::shared_ptr<OutputQueue> queue_;
  const std::shared_ptr<OutputNotice> notice_;
  std::mutex mutex_;  // the output lock: guards opened_
  std::unique_ptr<OpenedOutput> opened_;
};

// output_open: an output on the device named like `name` (white space around it removed; blank or none:
// the system's default). Errors: Device from choosing, DeviceOpen from opening.
SpeechResult<std::shared_ptr<AudioOutput>> output_open(OutputServices services, std::optional<std::string_view> name,
                                                       std::shared_ptr<OutputNotice> notice = nullptr);

// output_play: checks the device, brings the chunk to its rate and queues it; false (the chunk dropped)
// when the output is not ready or the chunk has samples but no rate.
bool output_play(AudioOutput& output, AudioChunk chunk);

// output_wait: returns once the queue is empty; when a check during the wait finds the output not ready, or
// the queue has not shrunk for 5 s (a device that takes no samples), after emptying the queue. In the second
// case the output is marked dead, so that the next check re-opens it or holds by the rules above.
void output_wait(AudioOutput& output);

// output_clear: drops every queued sample; an output_wait in progress returns. Any thread.
void output_clear(AudioOutput& output);

// output_check: the device rules; the device's rate when the output is ready, none when it is not.
std::optional<std::uint32_t> output_check(AudioOutput& output);

}  // namespace tavro::speech
