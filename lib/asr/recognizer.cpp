/*
 * Provides Recognizer's general behaviour and the shared helpers for language tags and text edges.
 * Warm-up and stretches both go through transcribe, while the language methods offer no guess and
 * refuse a switch.
 */
#include "asr/recognizer.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {

// Runs a real transcription over kSampleRate zero samples and discards the words; only a failure
// is passed on.
AsrResult<void> Recognizer::warm_up() {
  const std::vector<float> silence(kSampleRate, 0.0f);
  auto words = transcribe(silence);
  if (!words) return std::unexpected(std::move(words.error()));
  return {};
}

AsrResult<std::optional<LanguageGuess>> Recognizer::detect_language(std::span<const float> samples) {
  (void)samples;
  // An empty optional is a success without a guess, distinct from an error.
  return std::nullopt;
}

AsrResult<std::optional<LanguageGuess>> Recognizer::detect_language_among(std::span<const float> samples,
                                                                          std::span<const std::string> codes) {
  (void)samples;
  (void)codes;
  return std::nullopt;
}

AsrResult<void> Recognizer::set_language(std::string_view language) {
  return std::unexpected(cannot_switch_error(language));
}

AsrResult<Transcript> Recognizer::transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                     bool partial) {
  (void)offset;
  (void)partial;
  // A partial stretch gets the same full transcription as a final one.
  return transcribe(samples);
}

AsrError cannot_switch_error(std::string_view language) {
  return AsrError::model("cannot switch to " + std::string(language));
}

// Without a separator, find_first_of gives npos and substr keeps the whole tag. "zh-Hant" and
// "ZH_tw" both give "zh".
std::string language_base(std::string_view tag) { return base::ascii_lower(tag.substr(0, tag.find_first_of("-_"))); }

bool is_cjk_language(std::string_view tag) {
  const std::string primary = language_base(tag);
  return primary == "ko" || primary == "ja" || primary == "zh" || primary == "yue";
}

std::string_view trim_non_alphanumeric(std::string_view text) {
  // These starting values mean that nothing was found, so text without a letter or digit ends with
  // begin >= end. For "(Hi!)" begin becomes 1 and end 3, which yields "Hi"; marks between letters
  // are kept.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = base::next_code_point(text, at);
    if (cp.valid && base::is_letter_or_digit(cp.value)) {
      if (begin == text.size()) begin = at;
      end = at + cp.size;
    }
    at += cp.size;
  }
  if (begin >= end) return text.substr(0, 0);
  return text.substr(begin, end - begin);
}

}  // namespace tavro::asr
