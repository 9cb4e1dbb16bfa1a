// FakeSpeechOutput: a speech queue for tests. It keeps the lines it is given, answers the held device and
// the pending error the test sets, and counts how often it was told to play aloud. Any thread.
//
//   auto output = std::make_shared<FakeSpeechOutput>();
//   output->set_held("Headphones");        // speech_output_status() now answers it
//   output->set_error("fr-FR");            // speech_output_error() answers it once
//   EXPECT_EQ(output->said().size(), 1u);
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "speech/speech_output.h"

namespace tavro::speech::testing {

class FakeSpeechOutput final : public SpeechOutput {
 public:
  // Said: one line the queue was given.
  struct Said {
    std::string text;
    std::string language;
    std::optional<std::uint32_t> speaker;

    friend bool operator==(const Said&, const Said&) = default;
  };

  void speech_output_say(std::string_view text, std::string_view language,
                         std::optional<std::uint32_t> speaker) override {
    std::lock_guard lock(mutex_);
    said_.push_back({std::string(text), std::string(language), speaker});
  }
  std::optional<std::string> speech_output_status() const override {
    std::lock_guard lock(mutex_);
    return held_;
  }
  std::optional<std::string> speech_output_error() override {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, std::nullopt);
  }
  void speech_output_play_aloud() override { play_aloud_calls.fetch_add(1); }

  // Test controls.
  void set_held(std::optional<std::string> device) {
    std::lock_guard lock(mutex_);
    held_ = std::move(device);
  }
  void set_error(std::optional<std::string> tag) {
    std::lock_guard lock(mutex_);
    error_ = std::move(tag);
  }
  std::vector<Said> said() const {
    std::lock_guard lock(mutex_);
    return said_;
  }

  std::atomic<std::size_t> play_aloud_calls{0};

 private:
  mutable std::mutex mutex_;
  std::vector<Said> said_;
  std::optional<std::string> held_;
  std::optional<std::string> error_;
};

}  // namespace tavro::speech::testing
