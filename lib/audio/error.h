// The error of every capture operation: a kind and the detail its display text carries.
//
//   auto names = tavro::audio::audio_device_names(audio, /*outputs=*/false);
//   if (!names) show(names.error().display());   // "audio system error: Connection refused"
//   if (!names) return std::unexpected(tavro::audio::to_error(names.error()));   // across a library boundary
#pragma once

#include <expected>
#include <string>

#include "base/error.h"

namespace tavro::audio {

// AudioErrorKind: what went wrong; AudioError::display gives each its text.
enum class AudioErrorKind {
  NoDevice,           // "no audio device found": no name given and no default device
  NoMatch,            // "no audio device matching \"{detail}\"": no device name contains the name
  UnsupportedRate,    // "unsupported device sample rate {detail} Hz": no channels, or no resampler for the rate
  UnsupportedFormat,  // "unsupported device sample format {detail}": i64, u24, u32 or u64
  System,             // "audio system error: {detail}": the audio system's own description of a failure
  AppSound,           // "app sound: {detail}": capturing or listing one application's sound
  PcSoundWithoutOwn,  // "the PC's sound without Tavro's own: {detail}"
};

struct AudioError {
  AudioErrorKind kind = AudioErrorKind::System;
  std::string detail;  // the name, rate, format or cause the text carries; empty for NoDevice

  // display: the fixed text of the kind, as listed at AudioErrorKind.
  std::string display() const;

  friend bool operator==(const AudioError&, const AudioError&) = default;
};

template <class T>
using AudioResult = std::expected<T, AudioError>;

// to_error: `error` as a tavro::Error: its display text, with NotFound for NoDevice and NoMatch, Unsupported
// for the rate and format, Unavailable for the rest.
Error to_error(const AudioError& error);

}  // namespace tavro::audio
