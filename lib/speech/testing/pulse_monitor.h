// For tests on a private PulseAudio daemon: what a sink plays, heard at its monitor.
//
//   Monitor monitor;
//   ASSERT_TRUE(monitor.start(*audio, "out"));
//   ... play ...
//   std::vector<float> heard = monitor.heard();
#pragma once

#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace tavro::speech::testing {

// Monitor: what a sink plays, recorded from its monitor as left-channel floats at 48 kHz.
class Monitor {
 public:
  ~Monitor() { stream_.reset(); }  // no sample arrives after this

  // start: records `sink` through `audio`, which must outlive the monitor.
  bool start(platform::AudioSystem& audio, const std::string& sink) {
    auto stream = audio.open_stream(platform::AudioDirection::Output, sink, {platform::SampleFormat::F32, 2, 48000},
                                    {.on_data = [this](std::span<const std::byte> bytes) {
                                      std::lock_guard lock(mutex_);
                                      for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
                                        float v;
                                        std::memcpy(&v, bytes.data() + at, 4);
                                        heard_.push_back(v);
                                      }
                                    }});
    if (!stream) return false;
    stream_ = std::move(*stream);
    return true;
  }
  std::vector<float> heard() {
    std::lock_guard lock(mutex_);
    return heard_;
  }

 private:
  std::unique_ptr<platform::AudioStream> stream_;
  std::mutex mutex_;
  std::vector<float> heard_;
};

}  // namespace tavro::speech::testing
