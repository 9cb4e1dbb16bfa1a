// The error of every speech operation, and the payload of a device that would not open.
//
//   SpeechError e = SpeechError::device("no default output device");
//   e.display();   // "output device: no default output device"
//   if (e.kind == SpeechErrorKind::DeviceOpen && e.open.busy) tell_user_device_is_busy();
//   return std::unexpected(tavro::speech::to_error(e));   // across a library boundary
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/error.h"

namespace tavro::speech {

// OutputOpenError: why an output device would not open. `busy`: another application or stream holds it.
struct OutputOpenError {
  std::string message;
  bool busy = false;

  friend bool operator==(const OutputOpenError&, const OutputOpenError&) = default;
};

// SpeechErrorKind: NoVoice (no installed voice speaks the language), Unsupported (no synthesis on this
// platform; nothing raises it here), Device (no output device, or none by that name), DeviceOpen (the device
// would not open), Synthesis (a voice failed).
enum class SpeechErrorKind : std::uint8_t { NoVoice = 0, Unsupported = 1, Device = 2, DeviceOpen = 3, Synthesis = 4 };

// SpeechError: `text` is the payload of NoVoice (the language tag as given), Device and Synthesis; `open`
// is the payload of DeviceOpen.
struct SpeechError {
  SpeechErrorKind kind = SpeechErrorKind::Synthesis;
  std::string text;
  OutputOpenError open;

  static SpeechError no_voice(std::string language) { return {SpeechErrorKind::NoVoice, std::move(language), {}}; }
  static SpeechError unsupported() { return {SpeechErrorKind::Unsupported, {}, {}}; }
  static SpeechError device(std::string text) { return {SpeechErrorKind::Device, std::move(text), {}}; }
  static SpeechError device_open(OutputOpenError open) { return {SpeechErrorKind::DeviceOpen, {}, std::move(open)}; }
  static SpeechError synthesis(std::string text) { return {SpeechErrorKind::Synthesis, std::move(text), {}}; }

  // display: "no installed voice speaks {text}", "no speech synthesizer on this platform yet", "output device:
  // {text}", "output device would not open: {open.message}" (the message only, never the busy flag) or "speech
  // synthesis: {text}".
  std::string display() const;

  friend bool operator==(const SpeechError&, const SpeechError&) = default;
};

template <class T>
using SpeechResult = std::expected<T, SpeechError>;

// to_error: `error` as a tavro::Error carrying its display text: NotFound for NoVoice, Unsupported for
// Unsupported, Unavailable for the device and synthesis kinds (another device or a later try may do).
Error to_error(const SpeechError& error);

// synthesis_error_from: a Synthesis error carrying the text of an error of another layer unchanged.
SpeechError synthesis_error_from(const Error& error);

}  // namespace tavro::speech
