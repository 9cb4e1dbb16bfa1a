// The built-in neural voice (Kokoro 82M in its ONNX form, on the CPU): English, Spanish, Japanese and Mandarin.
// One BuiltinVoice speaks one language: the language's reader turns a text into phonemes, the symbol table
// turns them into model ids, and the model runs once per chunk of at most 510 symbols with a style row of the
// current voice. The result is mono samples at 24000 Hz.
//
//   BuiltinVoice voice = TAVRO_TRY(builtin_voice_load(folder, "en", /*prefer_full=*/false, "af_bella"));
//   TAVRO_TRY(builtin_voice_select(voice, "am_michael"));          // style rows kept for a switch back
//   AudioChunk speech = TAVRO_TRY(builtin_voice_speak(voice, "On the 21st, $3.75", 1.0));
//
// The folder holds model_quantized.onnx and/or model.onnx, tokenizer.json, one style file a voice (the id and
// ".bin") and the reader's data files ("speech/builtin/voice_files.h"). A BuiltinVoice is used by one thread at a
// time; selecting needs it exclusively.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/session.h"
#include "speech/audio_chunk.h"
#include "speech/builtin/symbol_table.h"
#include "speech/builtin/voice_languages.h"
#include "speech/g2p/g2p.h"
#include "speech/speech_error.h"

namespace tavro::speech {

inline constexpr std::uint32_t kBuiltinVoiceRate = 24000;

struct BuiltinVoice {
  runtime::Session session;
  std::vector<float> style;  // the current voice's rows, 256 values each
  std::filesystem::path folder;
  SymbolTable symbols;
  std::unique_ptr<G2p> front_end;
  const VoiceLanguage* language = nullptr;                     // an entry of the language table (builtin_language)
  std::string_view voice;                                      // the current voice, an id of the language
  std::map<std::string_view, std::vector<float>> style_cache;  // rows of voices that were current before
};

// builtin_voice_load: the voice of `code` from `folder`, with voice_pick's choice current. In this order: the
// language (NoVoice with the code when it is not built in), the voice, "tokenizer.json" ("{path} not found", the
// read or JSON error's text, "symbol table without model.vocab"), the voice's style file ("{path} not found",
// the read error's text, "voice style file has the wrong size"), the language's reader (its constructor's text),
// the model file ("no voice model in {folder}"), the session (voice_session_open with lacks_vnni()). Every
// failure but the first is Synthesis.
[[nodiscard]] SpeechResult<BuiltinVoice> builtin_voice_load(const std::filesystem::path& folder, std::string_view code,
                                                            bool prefer_full,
                                                            std::optional<std::string_view> requested);

// builtin_voice_select: makes voice_pick's choice for `requested` current, its rows from the style cache or its
// style file; the voice that was current goes into the cache. On a failure (Synthesis: the read error's text or
// "voice style file has the wrong size") nothing changes.
[[nodiscard]] SpeechResult<void> builtin_voice_select(BuiltinVoice& voice, std::optional<std::string_view> requested);

// builtin_speed: the speed the model is given: within 0.5 to 2.0; a speed that is not a finite number counts as
// 1.0.
float builtin_speed(double speed);

// builtin_voice_speak: `text` read aloud: one run per phoneme chunk with ids, each run's every "waveform" value
// appended, with nothing between the chunks; an empty text gives no samples. A failed run (ONNX Runtime's text,
// or a model without a "waveform" output) is Synthesis and gives no samples; the voice stays usable.
[[nodiscard]] SpeechResult<AudioChunk> builtin_voice_speak(BuiltinVoice& voice, std::string_view text, double speed);

}  // namespace tavro::speech
