// PhoneAudioInside: what a test reads of a phones' buffer beyond its waiting samples (the runs, the samples
// refused), and the poisoned state a holder that failed under the lock leaves behind.
//
//   testing::PhoneAudioInside::poison(*phones);
//   EXPECT_FALSE(phone_audio_push(*phones, 1, samples));
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/listen/phone_audio.h"

namespace tavro::engine::testing {

struct PhoneAudioInside {
  static std::vector<PhoneRun> runs(const PhoneAudio& buffer) {
    std::lock_guard lock(buffer.mutex_);
    return {buffer.runs_.begin(), buffer.runs_.end()};
  }
  static std::uint64_t refused(const PhoneAudio& buffer) {
    std::lock_guard lock(buffer.mutex_);
    return buffer.refused_;
  }
  static void poison(PhoneAudio& buffer) {
    std::lock_guard lock(buffer.mutex_);
    buffer.poisoned_ = true;
  }
};

}  // namespace tavro::engine::testing
