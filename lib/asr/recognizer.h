// The recognizer interface: every speech recognizer of the program (Parakeet, Whisper, the speech server) is used
// through `Recognizer`, held by its owner as a std::unique_ptr<Recognizer>. Loading one is "asr/loader.h".
//
// Samples are always mono 32-bit floats at 16,000 Hz. Offsets and positions are absolute sample indices in the
// session's audio. A recognizer is used by one thread at a time; it may be handed from the thread that loaded it
// to the thread that uses it.
//
//   auto loaded = tavro::asr::load_recognizer_any(tavro::asr::RecognizerKind::Parakeet, folder, "en",
//                                                 tavro::runtime::accelerator_fallbacks(accelerator));
//   if (!loaded) return std::unexpected(loaded.error());
//   std::unique_ptr<tavro::asr::Recognizer> recognizer = std::move(loaded->recognizer);
//   recognizer->set_terms({"Kotlin", "Tavro"});
//   auto transcript = recognizer->transcribe(samples);
//   if (transcript) show(tavro::asr::words_text(transcript->words));   // "asr/transcript.h"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asr/error.h"

namespace tavro::asr {

inline constexpr std::uint32_t kSampleRate = 16000;

// RecognizerKind: the one-byte value of a configured recognizer choice.
enum class RecognizerKind : std::uint8_t {
  Parakeet = 0,  // in-process ONNX model ("asr/parakeet/parakeet.h")
  Whisper = 1,   // in-process ONNX models
  System = 2,    // the system recognizer, from a factory an application may register ("asr/loader.h")
  Nemotron = 3,  // the local speech server, over HTTP and a realtime websocket
};

// DeviceSpeed: how fast a recognizer works where it was placed.
enum class DeviceSpeed : std::uint8_t {
  RealTime = 0,  // any recognizer on a GPU; Parakeet everywhere
  Limited = 1,   // Whisper on the CPU with its int8 files; Nemotron on the CPU
  TooSlow = 2,   // Whisper on the CPU with its full-precision files
};

// TimedWord: one recognized piece of text.
struct TimedWord {
  std::string text;                 // the piece; a piece that begins a word starts with an ASCII space
  float start = 0;                  // seconds from the first sample of the recognized stretch
  std::optional<float> confidence;  // natural-log probability, where the recognizer gives one

  friend bool operator==(const TimedWord&, const TimedWord&) = default;
};

// Transcript: the result of one recognition.
struct Transcript {
  std::vector<TimedWord> words;        // in time order, as the recognizer produced them
  std::optional<float> mean_log_prob;  // Whisper's mean token log-probability; none from the others

  friend bool operator==(const Transcript&, const Transcript&) = default;
};

// LanguageGuess: a detected language: its code and a probability in 0..1.
struct LanguageGuess {
  std::string code;
  float probability = 0;

  friend bool operator==(const LanguageGuess&, const LanguageGuess&) = default;
};

// Recognizer: the interface. Only `describe` and `transcribe` are required; every other operation has the
// default written beside it, which is what an implementation gets when it does not override it.
class Recognizer {
 public:
  virtual ~Recognizer() = default;

  // describe: a diagnostic description ("Parakeet { ... }").
  virtual std::string describe() const = 0;

  // transcribe: the words of one stretch of samples, or the recognizer's error (the recognizer stays usable).
  [[nodiscard]] virtual AsrResult<Transcript> transcribe(std::span<const float> samples) = 0;

  // warm_up: default: transcribe one second of silence (16,000 zero samples) and drop the words; its error is
  // passed on.
  [[nodiscard]] virtual AsrResult<void> warm_up();

  // detect_language / detect_language_among: the spoken language, among all the model's languages or among
  // `codes`. Default: no language (nullopt), no error.
  [[nodiscard]] virtual AsrResult<std::optional<LanguageGuess>> detect_language(std::span<const float> samples);
  [[nodiscard]] virtual AsrResult<std::optional<LanguageGuess>> detect_language_among(
      std::span<const float> samples, std::span<const std::string> codes);

  // set_language: default: fails with Model "cannot switch to {language}"; the language stays as it was.
  [[nodiscard]] virtual AsrResult<void> set_language(std::string_view language);

  // speed: default RealTime.
  virtual DeviceSpeed speed() const { return DeviceSpeed::RealTime; }

  // has_context: whether the recognizer keeps context between stretches. Default false.
  virtual bool has_context() const { return false; }

  // set_terms: words the user wants heard and spelled their way. Default: nothing.
  virtual void set_terms(std::span<const std::string> terms) { (void)terms; }

  // set_previous: the previous sentence, as decoding context. Default: nothing.
  virtual void set_previous(std::string_view language, std::string_view previous) {
    (void)language;
    (void)previous;
  }

  // clear: drops what set_terms, set_previous and earlier recognitions left behind, without reloading models;
  // the language stays. Default: nothing.
  virtual void clear() {}

  // is_streaming: whether live audio blocks go to stream_push. Default false.
  virtual bool is_streaming() const { return false; }

  // in_process: whether the model runs in this process. Default false.
  virtual bool in_process() const { return false; }

  // stream_push: one live block whose first sample is at `offset`. Default: nothing.
  virtual void stream_push(std::uint64_t offset, std::span<const float> samples) {
    (void)offset;
    (void)samples;
  }

  // transcribe_stretch: the words of a stretch starting at `offset`; `partial` is true for an interim pass over
  // audio that is still growing. Default: transcribe(samples), offset and flag not looked at.
  [[nodiscard]] virtual AsrResult<Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                                 bool partial);

  // heard_language: a language the recognizer reports having heard. Default none.
  virtual std::optional<std::string> heard_language() { return std::nullopt; }

  // cut_point: a sample position between `from` and `to` where the stretch may be cut. Default none.
  virtual std::optional<std::uint64_t> cut_point(std::uint64_t from, std::uint64_t to, bool flag) {
    (void)from;
    (void)to;
    (void)flag;
    return std::nullopt;
  }

  // advance_to: the session has handled the audio up to `position`. Default: nothing.
  virtual void advance_to(std::uint64_t position) { (void)position; }
};

// cannot_switch_error: the Model error "cannot switch to {language}".
AsrError cannot_switch_error(std::string_view language);

// language_base: the primary subtag of a language tag, the part before the first "-" or "_", ASCII letters
// lower-cased ("en-US" → "en", "zh_Hant" → "zh", "" → "").
std::string language_base(std::string_view tag);

// is_cjk_language: true when language_base(tag) is "ko", "ja", "zh" or "yue"; false otherwise, also for an empty subtag
// ("-ko").
bool is_cjk_language(std::string_view tag);

// trim_non_alphanumeric: `text` without its leading and trailing characters that are not letters or digits
// (ASCII letters and digits, and every character with the Alphabetic property or of a number category); empty
// when it has none. A view into `text`: "¿Qué?" gives "Qué", "3 kg." gives "3 kg". Invalid UTF-8 counts as
// neither letter nor digit.
std::string_view trim_non_alphanumeric(std::string_view text);

}  // namespace tavro::asr
