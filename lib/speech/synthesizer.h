// Synthesizer: turns a line of text in a language into audio, choosing among the Korean voice, the built-in
// neural voice and the system's voices, and answers which voices exist for a language.
//
//   Synthesizer synthesizer(config, {.system = voices});   // the program's system voices, given by its caller
//   AudioChunk whole = TAVRO_TRY(synthesizer.synthesize("Good morning.", "en-US"));
//   TAVRO_TRY(synthesizer.speak_line("안녕하세요", "ko", std::nullopt, sink));   // Korean arrives chunk by chunk
//   auto offered = voices_for_language(*system, "en", folder);   // built-in voices first, then the system's
//
// The choice: the Korean voice for Korean when the configured voice is it (or none is configured); else the
// built-in voice of the language when its folder holds it; else the system voice named by a "system:" id, or
// the system's first voice of the language. A voice that fails hands the line to the next kind; only the
// system's failure reaches the caller. Voices load on first use and stay loaded; a voice that failed to load
// is not tried again by the same synthesizer. One thread uses a Synthesizer at a time.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop_flag.h"
#include "platform/system_voices.h"
#include "speech/audio_chunk.h"
#include "speech/builtin_voice.h"
#include "speech/korean_speaker.h"
#include "speech/speech_error.h"
#include "speech/voice_config.h"
#include "speech/voice_entry.h"

namespace tavro::speech {

// The Korean voice's id.
inline constexpr std::string_view kKoreanVoiceId = "kf_sohee";
// The Korean voice is kept while it generates a frame in at most this many seconds.
inline constexpr double kKoreanMaxSecondsPerFrame = 0.1;

// SynthesizerServices: what a synthesizer reads with besides its folder.
struct SynthesizerServices {
  std::shared_ptr<platform::SystemVoices> system;  // never null
  KoreanVoiceLoad korean;                          // empty: the Korean voice never loads
  std::shared_ptr<const base::StopFlag> stop;      // raised: the Korean voice ends its line early; may be null
};

class Synthesizer {
 public:
  // Copies the config's folder, voices, rate and quality preference; loads nothing.
  Synthesizer(const VoiceConfig& config, SynthesizerServices services);
  ~Synthesizer();
  Synthesizer(const Synthesizer&) = delete;
  Synthesizer& operator=(const Synthesizer&) = delete;

  // uses_korean_voice: the voice for the tag (`voice`, else the configured one of its language) is none or
  // exactly "kf_sohee". The language itself is korean_voice_get's question.
  bool uses_korean_voice(std::string_view tag, std::optional<std::string_view> voice) const;

  // korean_voice_get: the Korean voice when the tag's primary subtag is "ko" (any case) and the folder holds a
  // usable Korean voice. Loaded and measured on the first such call only; a voice that does not load, or
  // needs more than 0.1 s a frame (or whose speed is not a number), is dropped with one "tavro-speech: " line
  // on the error stream and never tried again by this synthesizer.
  KoreanSpeaker* korean_voice_get(std::string_view tag);

  // synthesize_with_voice: the whole text as one chunk, in `voice` or the synthesizer's choice. Fails only
  // with the system's answer: NoVoice (the tag) or Synthesis.
  [[nodiscard]] SpeechResult<AudioChunk> synthesize_with_voice(std::string_view text, std::string_view tag,
                                                               std::optional<std::string_view> voice);
  // synthesize: synthesize_with_voice with no voice named.
  [[nodiscard]] SpeechResult<AudioChunk> synthesize(std::string_view text, std::string_view tag);

  // speak_line: the text into `sink`: the Korean voice chunk by chunk (its failure after some audio is the
  // result; before any, the line goes on as below), else synthesize_with_voice's one chunk.
  [[nodiscard]] SpeechResult<void> speak_line(std::string_view text, std::string_view tag,
                                              std::optional<std::string_view> voice, const ChunkSink& sink);

  // synthesizer_can_speak: the folder holds the tag's built-in voice (for Korean: and its load has not been
  // tried and failed), or the system lists a voice for the tag (a listing error counts as none).
  bool synthesizer_can_speak(std::string_view tag);

 private:
  std::optional<std::string> configured_voice(std::string_view tag, std::optional<std::string_view> voice) const;
  SpeechResult<AudioChunk> korean_whole(KoreanSpeaker& korean, std::string_view text);
  std::optional<AudioChunk> builtin_speak(std::string_view text, std::string_view tag,
                                          std::optional<std::string_view> voice);

  const std::optional<std::filesystem::path> models_;
  const std::map<std::string, std::string> voices_;
  const double rate_;
  const bool high_quality_;
  const SynthesizerServices services_;
  std::map<std::string, std::optional<BuiltinVoice>, std::less<>> builtin_;  // nullopt: the load failed
  std::unique_ptr<KoreanSpeaker> korean_;
  bool korean_tried_ = false;
};

// voice_available: the config's folder holds the built-in voice of its language, or the system lists a voice
// for it. A listing error is the answer.
[[nodiscard]] SpeechResult<bool> voice_available(platform::SystemVoices& system, const VoiceConfig& config);

// builtin_voice_entry: a built-in voice id as the pages show it: named after the part of the id after its
// first "_" (first character upper-cased; the whole id without one, empty when nothing follows), of the gender
// its second character gives ("f" female, "m" male, else unknown).
VoiceEntry builtin_voice_entry(std::string_view id);

// voices_for_language: the voices offered for the tag's language (its primary subtag, lower-cased): with a
// folder, its built-in voices in table order ("kf_sohee" for Korean) as builtin_voice_entry gives them; then the
// system's voices of the language, "system:" and the display name, in the system's order (none when listing fails).
std::vector<VoiceEntry> voices_for_language(platform::SystemVoices& system, std::string_view tag,
                                            const std::optional<std::string>& models);

}  // namespace tavro::speech
