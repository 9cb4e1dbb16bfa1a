// The speech voices the system offers, and reading a text with one of them. See "platform/processes.h" for
// how the platform layer is arranged; the Linux implementation (espeak-ng) is in
// "platform/linux/espeak_voices.h", the scripted fake in "platform/fake/fake_system_voices.h".
//
//   std::shared_ptr<tavro::platform::SystemVoices> voices = tavro::platform::espeak_voices();
//   auto all = voices->voices();                       // name, languages, gender
//   auto wav = voices->synthesize((*all)[0].name, "Hello.", 1.0);   // RIFF WAV bytes, 16-bit mono
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tavro::platform {

enum class SystemVoiceGender : std::uint8_t { Unknown = 0, Male = 1, Female = 2 };

// SystemVoice: one installed voice. `languages` are the language tags the system gives for it, its own
// first, as the system writes them ("en-us", "en").
struct SystemVoice {
  std::string name;
  std::vector<std::string> languages;
  SystemVoiceGender gender = SystemVoiceGender::Unknown;

  friend bool operator==(const SystemVoice&, const SystemVoice&) = default;
};

// SystemVoices: the system's speech synthesizer. Implementations are thread-safe; a synthesizer that is one
// engine per process serves one call at a time.
class SystemVoices {
 public:
  virtual ~SystemVoices() = default;

  // voices: the voices the system can speak with, in its own order. Fails with the system's message when the
  // synthesizer cannot be started.
  [[nodiscard]] virtual Result<std::vector<SystemVoice>> voices() = 0;

  // synthesize: `text`, read as plain text (no markup, no phoneme input), in the voice named exactly `name` at
  // `rate` (1.0 normal; a finite value the caller has bounded), as the bytes of a RIFF WAV file. Fails with the
  // system's message.
  [[nodiscard]] virtual Result<std::string> synthesize(std::string_view name, std::string_view text, double rate) = 0;
};

// wav_file_bytes: a RIFF WAV file of 16-bit little-endian PCM `samples`, one channel at `rate` Hz (a 44-byte
// header, then the samples). Fails with InvalidInput "the speech is too long for a WAV file" when the data
// would not fit the format's 32-bit lengths.
[[nodiscard]] Result<std::string> wav_file_bytes(const std::vector<std::int16_t>& samples, std::uint32_t rate);

}  // namespace tavro::platform
