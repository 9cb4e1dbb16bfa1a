// The phones' shared buffer and the session input that reads it.
//
// The phones server pushes every block of a phone's microphone into one PhoneAudio; a session whose source is
// Phones reads it as paced 512-sample chunks, each with the id of the phone it came from. The buffer is outside
// input: it holds at most 20 s (320,000 samples) and refuses, whole, a block that does not fit, counting what it
// refused.
//
//   auto phones = phone_audio_new();
//   phone_audio_push(*phones, 7, block);                        // the phones server, for each block
//   AudioSource source{.kind = AudioSourceKind::Phones, .phones = phones};
//   auto input = phones_input_open(source, clock);
//   AudioRead read = input->audio_input_read();                 // input->phone_ids(): one id per chunk
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "base/clock.h"
#include "engine/services/audio_input.h"

namespace tavro::engine {

inline constexpr std::size_t kPhoneAudioLimit = 320'000;  // 20 s at 16 kHz

// PhoneRun: how many of the waiting samples, in order, came from one phone.
struct PhoneRun {
  std::uint64_t count = 0;
  std::uint32_t id = 0;
  friend bool operator==(const PhoneRun&, const PhoneRun&) = default;
};

namespace testing {
struct PhoneAudioInside;  // the tests' look inside ("engine/testing/phone_audio_inside.h")
}  // namespace testing

// PhoneAudio: the waiting samples, oldest first, and the runs that say whose they are; one lock for both. A
// failure while the lock is held (out of memory) poisons the buffer: from then on reads give nothing, pushes
// are refused and a reset does not empty it.
class PhoneAudio {
 public:
  PhoneAudio() = default;
  PhoneAudio(const PhoneAudio&) = delete;
  PhoneAudio& operator=(const PhoneAudio&) = delete;

  // waiting: the samples waiting now.
  std::size_t waiting() const;

 private:
  friend bool phone_audio_push(PhoneAudio&, std::uint32_t, std::span<const float>);
  friend void shared_buffers_reset(PhoneAudio&);
  friend class PhonesInput;
  friend struct testing::PhoneAudioInside;

  mutable std::mutex mutex_;
  std::deque<float> samples_;
  std::deque<PhoneRun> runs_;
  std::uint64_t refused_ = 0;
  bool poisoned_ = false;
};

// phone_audio_new: a shared, empty buffer.
std::shared_ptr<PhoneAudio> phone_audio_new();

// phone_audio_push: appends `samples` of phone `id`: true when appended (an empty block changes nothing and
// answers true); false, with the buffer unchanged and the block counted as refused, when the waiting samples
// and the block together would exceed 320,000, and false when the buffer is poisoned.
bool phone_audio_push(PhoneAudio& buffer, std::uint32_t id, std::span<const float> samples);

// shared_buffers_reset: empties the samples and the runs (not a poisoned buffer); the phones server calls it
// when it starts and when it stops.
void shared_buffers_reset(PhoneAudio& buffer);

// PhonesInput: paced 512-sample chunks from the buffer, padded with zeros when too little waits. A reader
// behind by more than 31 chunks (about 1 s) catches up in one read and restarts its clock.
class PhonesInput final : public AudioInput {
 public:
  PhonesInput(std::shared_ptr<PhoneAudio> buffer, base::Clock& clock);

  AudioRead audio_input_read() override;
  // audio_input_status: Started {1, 16000, "phones"} on the first call, nothing after.
  std::optional<InputStatus> audio_input_status() override;
  std::span<const std::uint32_t> phone_ids() const override { return ids_; }
  // next_chunk: the index of the next chunk on the reader's clock.
  std::uint64_t next_chunk() const { return next_; }

 private:
  base::Clock& clock_;
  std::shared_ptr<PhoneAudio> buffer_;
  base::SteadyTime start_;
  std::uint64_t next_ = 0;
  std::vector<std::uint32_t> ids_;
  bool announced_ = false;
};

// phones_input_open: the input of a Phones source, started now; none for other kinds or without a buffer.
std::unique_ptr<AudioInput> phones_input_open(const AudioSource& source, base::Clock& clock);

}  // namespace tavro::engine
