// Test support for the session loop's audio: an input that plays scripted reads and a capture that hands out
// scripted inputs, so a test decides exactly which chunks, statuses and ends the loop sees, and when the
// session finishes.
//
//   auto capture = std::make_shared<ScriptCapture>();
//   capture->inputs.push_back(std::make_unique<ScriptInput>());
//   ScriptInput& input = *capture->inputs.back();
//   input.reads.push_back({.chunks = {chunk_of(0.1f)}});
//   input.finish_when_done = links.finishing;   // the session finishes once the reads run out
//   options.audio = capture;
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "engine/services/audio_input.h"
#include "engine/shared_values.h"

namespace tavro::engine::testing {

// chunk_of: a chunk of `n` samples, each `value` (512: one frame of the voice detector).
inline std::vector<float> chunk_of(float value, std::size_t n = 512) { return std::vector<float>(n, value); }

// ScriptInput: gives its reads in order; when they run out it raises `finish_when_done` (when set) and then
// reads nothing.
class ScriptInput final : public AudioInput {
 public:
  std::deque<AudioRead> reads;
  std::deque<InputStatus> statuses;
  SharedFlag finish_when_done;
  std::function<void()> after_read;  // runs after each scripted read
  std::uint32_t phone = 0;           // the phone every chunk comes from; 0: none

  AudioRead audio_input_read() override {
    if (reads.empty()) {
      store_flag(finish_when_done, true);
      return {};
    }
    AudioRead read = std::move(reads.front());
    reads.pop_front();
    if (phone != 0) ids_.assign(read.chunks.size(), phone);
    if (after_read) after_read();
    return read;
  }
  std::span<const std::uint32_t> phone_ids() const override { return ids_; }
  std::optional<InputStatus> audio_input_status() override {
    if (statuses.empty()) return std::nullopt;
    InputStatus status = std::move(statuses.front());
    statuses.pop_front();
    return status;
  }

 private:
  std::vector<std::uint32_t> ids_;
};

// ScriptCapture: hands out its inputs in order and counts the opens; with none left, an open fails with
// "no audio device found".
class ScriptCapture final : public AudioCapture {
 public:
  std::deque<std::unique_ptr<ScriptInput>> inputs;
  std::atomic<int> opens{0};
  Result<std::unique_ptr<AudioInput>> audio_capture_open(const AudioSource&, bool) override {
    ++opens;
    if (inputs.empty()) return fail(ErrorKind::NotFound, "no audio device found");
    std::unique_ptr<AudioInput> input = std::move(inputs.front());
    inputs.pop_front();
    return input;
  }
};

}  // namespace tavro::engine::testing
