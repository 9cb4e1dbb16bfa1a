// The Korean voice's model set: the Qwen3-TTS 12Hz 0.6B speech model exported to ONNX as separate models, with
// its text tokenizer, loaded into one record that generation runs. The same loader serves the Korean voice (the
// CustomVoice export, a built-in speaker chosen by a codec token) and the own voice (the Base export, a speaker
// vector made from the user's recording).
//
//   auto set = korean_models_load(folder, SpeakerToken{kKoreanSpeakerToken}, kKoreanLanguageToken,
//                                 kKoreanWarmUpText);
//   if (!set) return std::unexpected(set.error());   // "speech synthesis: talker_cache.onnx has an unexpected cache"
//
// A set belongs to whoever loaded it and is used by one thread at a time: generation advances its random state and
// takes the decoder out of its slot for the length of a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/accelerator.h"
#include "runtime/session.h"
#include "speech/korean/files.h"
#include "speech/korean/tokenizer/tokenizer.h"
#include "speech/speech_error.h"

namespace tavro::speech {

// The codec token of the Korean voice's built-in speaker.
inline constexpr std::uint64_t kKoreanSpeakerToken = 2864;
// The codec tokens of the languages spoken.
inline constexpr std::uint64_t kKoreanLanguageToken = 2064;
inline constexpr std::uint64_t kEnglishLanguageToken = 2050;
// The width of a speaker vector, in floats.
inline constexpr std::size_t kSpeakerVectorWidth = 1024;
// The lines the speed measurement speaks.
inline constexpr std::string_view kKoreanWarmUpText = "네, 알겠습니다.";
inline constexpr std::string_view kEnglishWarmUpText = "Okay, got it.";
// The sampling generator's first state: the bytes of "TAVRO" read as one big-endian number.
inline constexpr std::uint64_t kRandomStart = 361873429071;

// The set's model files, all in one folder ("speech/korean/files.h" names the cached predictor's).
inline constexpr std::string_view kTextEmbedFile = "text_embed.onnx";
inline constexpr std::string_view kCodecEmbedFile = "codec_embed.onnx";
inline constexpr std::string_view kTalkerFile = "talker_cache.onnx";
inline constexpr std::string_view kPlainPredictorFile = "code_predictor.onnx";
inline constexpr std::string_view kResidualEmbedFile = "residual_embed.onnx";
inline constexpr std::string_view kDecoderFile = "tok_decoder.onnx";

// SpeakerToken: a built-in speaker, by its codec token.
struct SpeakerToken {
  std::uint64_t token = 0;
};

// SpeakerVector: an own voice's speaker vector; a loaded set's holds exactly kSpeakerVectorWidth floats.
struct SpeakerVector {
  std::vector<float> values;
};

using KoreanVoice = std::variant<SpeakerToken, SpeakerVector>;

// CachedPredictor: "code_predictor_cache.onnx" and the names of its cache inputs (its inputs after "talker_hidden",
// "id" and "head"), in order.
struct CachedPredictor {
  runtime::Session session;
  std::vector<std::string> cache_inputs;
};

// PlainPredictor: "code_predictor.onnx", used when the folder has no cached predictor.
struct PlainPredictor {
  runtime::Session session;
};

using CodePredictor = std::variant<CachedPredictor, PlainPredictor>;

struct KoreanModelSet {
  KoreanTokenizer tokenizer;
  runtime::Session talker;  // "talker_cache.onnx", after matmul_int8_rewrite
  runtime::Session text_embedder;
  runtime::Session codec_embedder;
  runtime::Session residual_embedder;
  std::vector<std::string> talker_inputs;   // in declared order
  std::vector<std::string> talker_outputs;  // in declared order
  CodePredictor code_predictor;
  std::optional<runtime::Session> decoder;  // empty while generation decodes a line with it
  KoreanVoice voice;
  runtime::Accelerator accelerator = runtime::Cpu{};  // always the CPU
  std::string_view warm_up_text;                      // a static text: kKoreanWarmUpText, kEnglishWarmUpText
  std::size_t talker_cache_count = 0;                 // talker inputs after the first three
  std::uint64_t random_state = kRandomStart;          // never reset while the set lives
  double seconds_per_frame = 0;                       // measured by generation; 0 until then
  std::uint64_t language_token = 0;
};

// session_load: a CPU session of the model file `name` in `folder`. Fails with a Synthesis SpeechError "{} not
// found" with the full path, or "{} on {}: {}" with the file name, "CPU" and ONNX Runtime's message when the
// builder or the session cannot be made.
[[nodiscard]] SpeechResult<runtime::Session> session_load(const std::filesystem::path& folder, std::string_view name);

// talker_cache_count: the number of cache inputs of a talker with these inputs and outputs: n − 3 when it has
// n > 3 inputs and n − 1 outputs (three fixed inputs, two fixed outputs, one output per cache); otherwise none.
std::optional<std::size_t> talker_cache_count(std::size_t inputs, std::size_t outputs);

// predictor_cache_inputs: the cache input names of a cached code predictor: its inputs after the first three,
// which must be "talker_hidden", "id" and "head"; at least one, and exactly one output more than cache inputs.
// None otherwise.
std::optional<std::vector<std::string>> predictor_cache_inputs(const std::vector<std::string>& inputs,
                                                               const std::vector<std::string>& outputs);

// korean_models_load: the set in `folder` on the CPU, with the voice, language token and warm-up text as given.
// In this order, the first failure ending the load (a Synthesis SpeechError):
//   a speaker vector of another width than 1024: "a speaker vector of an unexpected width";
//   the tokenizer's errors (tokenizer_load);
//   "talker_cache.onnx": "{} not found" (full path), "{}: {}" (full path, the read error), the talker rewritten by
//   matmul_int8_rewrite and built from memory ("{} on {}: {}" with "talker_cache.onnx", "CPU" and the runtime's
//   message), or, when the rewrite changed nothing, loaded from its file by session_load; then
//   "talker_cache.onnx has an unexpected cache" (talker_cache_count);
//   the text, codec and residual embedders, by session_load;
//   the cached predictor when the folder has one ("code_predictor_cache.onnx has unexpected inputs" when
//   predictor_cache_inputs refuses it: the plain predictor is then not tried), else the plain predictor;
//   the decoder.
[[nodiscard]] SpeechResult<KoreanModelSet> korean_models_load(const std::filesystem::path& folder, KoreanVoice voice,
                                                              std::uint64_t language_token,
                                                              std::string_view warm_up_text);

}  // namespace tavro::speech
