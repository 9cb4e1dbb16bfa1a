// The user's own voice: a speaker vector made from a recording by the speaker encoder, kept as a small byte
// record (the voice data), and the own-voice model set (the Base export) that speaks any line in that voice.
//
//   auto vector = own_voice_make(folder, recording, 16000);      // at least 5 s of speech
//   std::vector<std::uint8_t> bytes = voice_data_write(*vector);  // 4128 bytes
//   auto set = own_voice_model_load(folder, TAVRO_TRY(voice_data_read(bytes)), true);
//   TAVRO_TRY(own_voice_speak(*set, "안녕하세요", sink));
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "speech/korean/generate.h"
#include "speech/korean/model_set.h"
#include "speech/speech_error.h"
#include "speech/voice_config.h"

namespace tavro::speech {

// OwnVoiceVector: a speaker vector as the encoder gives it: exactly 1024 finite floats.
using OwnVoiceVector = std::array<float, kSpeakerVectorWidth>;

// The voice data's size: a 32-byte header and 1024 floats.
inline constexpr std::size_t kVoiceDataSize = 32 + 4 * kSpeakerVectorWidth;
inline constexpr std::string_view kSpeakerEncoderFile = "speaker_encoder.onnx";

// The files own_voice_installed tests, in the order it tests them.
inline constexpr std::string_view kOwnVoiceFiles[] = {
    "text_embed.onnx",  "codec_embed.onnx", "talker_cache.onnx", "code_predictor.onnx",  "residual_embed.onnx",
    "tok_decoder.onnx", "vocab.json",       "merges.txt",        "speaker_encoder.onnx",
};

// voice_data_write: the record "TVVP", version 1, the model's name "qwen3-tts-12hz-0.6b-base", the count 1024 and
// the floats, little-endian. The vector's fixed width keeps every record written readable.
std::vector<std::uint8_t> voice_data_write(const OwnVoiceVector& vector);

// voice_data_read: the speaker vector of a record; "voice data: {}" with, the first test that fails deciding,
// "not voice data", "too short", "a format this version does not read", "made for another model", "of an
// unexpected size" or "not a voice" (a value that is not finite).
[[nodiscard]] SpeechResult<OwnVoiceVector> voice_data_read(std::span<const std::uint8_t> bytes);

// own_voice_make: the speaker vector of mono `samples` at `rate` Hz: brought to 24 kHz, at least 5 s of it ("a
// voice needs at least 5 s of speech"), the first 60 s given to "speaker_encoder.onnx" in `folder` on the CPU;
// "the speaker encoder gave no speaker vector" unless it gives 1024 finite values.
[[nodiscard]] SpeechResult<OwnVoiceVector> own_voice_make(const std::filesystem::path& folder,
                                                          std::span<const float> samples, double rate);

// own_voice_installed: every file of kOwnVoiceFiles is in `folder` (false at the first one missing).
bool own_voice_installed(const std::filesystem::path& folder);

// OwnVoiceSet: the own voice's model set and whether it speaks Korean (else English).
struct OwnVoiceSet {
  KoreanModelSet set;
  bool speaks_korean = true;
};

// own_voice_model_load: the own-voice set in `folder` on the CPU, not measured (model_set_measure does that):
// "{} not found in {}" for the first file of kOwnVoiceFiles missing, then korean_models_load's errors. Korean
// speaks with language token 2064 and warms up on "네, 알겠습니다.", English with 2050 and "Okay, got it.".
[[nodiscard]] SpeechResult<OwnVoiceSet> own_voice_model_load(const std::filesystem::path& folder,
                                                             const OwnVoiceVector& vector, bool speaks_korean);

// own_voice_gpu_allowed: whether the own voice may be loaded a second time on a graphics adapter when the
// CPU is too slow for it. This build has no adapter loader for the own voice: false.
bool own_voice_gpu_allowed();

// own_voice_speak: `text` spoken in the own voice through korean_speak; the sink gets every chunk in order.
[[nodiscard]] SpeechResult<void> own_voice_speak(OwnVoiceSet& voice, std::string_view text, const ChunkSink& sink,
                                                 base::Clock& clock = base::system_clock());

}  // namespace tavro::speech
