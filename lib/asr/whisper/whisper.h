// Whisper: the in-process recognizer for OpenAI Whisper models exported to ONNX (an encoder and a merged decoder
// with a key/value cache), used where the speech is in a language Parakeet does not serve, or to check another
// recognizer. A stretch of samples is cut into 30 s windows; each window goes through the program's own feature
// graph ("asr/whisper/features.h", on the CPU), the encoder, and greedy decoding with timestamps
// ("asr/whisper/decode.h") whose timestamp pairs time the pieces ("asr/whisper/segments.h"). The user's terms and
// the sentence said before go into the decoder's prompt, and a decode they led astray is done again without
// them.
//
// The model folder holds "vocab.json", "added_tokens.json", "generation_config.json" and the pair
// "encoder_model_fp16.onnx" + "decoder_model_merged_fp16.onnx" and/or "encoder_model_int8.onnx" +
// "decoder_model_merged_int8.onnx" ("asr/whisper/files.h" says which pair loads where).
//
//   auto whisper = tavro::asr::whisper_load(folder, "ko", tavro::runtime::Cpu{}, tavro::runtime::Cpu{},
//                                           tavro::runtime::lacks_vnni());
//   if (!whisper) return std::unexpected(whisper.error());
//   whisper->set_terms(terms);
//   auto language = whisper->detect_language(samples);      // shares the encoder run with transcribe
//   auto transcript = whisper->transcribe(samples);         // pieces with start times, mean log-probability
//
// On the CPU the models are rewritten at load time ("runtime/int8_weights.h", "runtime/projection.h",
// "runtime/window.h"): uint8 weights on processors without VNNI, the decoder's output projection quantised and
// turned around once, and, while whisper_tls_flag is set on the loading thread, an encoder that hears 10 to 30 s
// instead of a whole window. Every rewrite that does not apply, or that ONNX Runtime refuses, falls back to the
// model as it is, with a "tavro-asr: " line on stderr.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asr/error.h"
#include "asr/recognizer.h"
#include "asr/whisper/binding.h"
#include "asr/whisper/bpe.h"
#include "asr/whisper/decode.h"
#include "asr/whisper/files.h"
#include "asr/whisper/tokens.h"
#include "runtime/accelerator.h"
#include "runtime/session.h"
#include "runtime/tensor.h"

namespace tavro::asr {

// EncoderOutput: "last_hidden_state" of one encoder run, shared between the cached run and decoder bindings.
struct EncoderOutput {
  std::shared_ptr<const runtime::Tensor> value;
  bool on_device = false;  // it lives in GPU memory
};

// EncodedRun: the last encoder run and the samples it heard.
struct EncodedRun {
  std::vector<float> samples;
  bool on_device = false;
  EncoderOutput output;
};

// EncoderWindow: the positional table of an encoder loaded with a shortened window.
struct EncoderWindow {
  std::vector<float> positions;  // 1500 rows of `width` values
  std::uint64_t width = 0;
};

// Whisper: the loaded recognizer. The fields are the record's, in its declared order; `speed` is kept as
// device_speed (speed() answers it). Movable, not copyable; used by one thread at a time.
class Whisper final : public Recognizer {
 public:
  // describe: "Whisper { speed: ..., encoded: ..., ... }" with the fields in declared order.
  std::string describe() const override;
  // transcribe: whisper_transcribe (transcribe_stretch keeps the default, which answers the same).
  [[nodiscard]] AsrResult<Transcript> transcribe(std::span<const float> samples) override;
  [[nodiscard]] AsrResult<void> warm_up() override;
  [[nodiscard]] AsrResult<std::optional<LanguageGuess>> detect_language(std::span<const float> samples) override;
  [[nodiscard]] AsrResult<std::optional<LanguageGuess>> detect_language_among(
      std::span<const float> samples, std::span<const std::string> codes) override;
  [[nodiscard]] AsrResult<void> set_language(std::string_view language) override;
  DeviceSpeed speed() const override { return device_speed; }
  bool has_context() const override { return true; }
  void set_terms(std::span<const std::string> terms) override;
  void set_previous(std::string_view language, std::string_view previous) override;
  void clear() override;
  bool in_process() const override { return true; }

  Whisper(runtime::Session preprocessor, runtime::Session encoder, runtime::Session decoder);

  DeviceSpeed device_speed = DeviceSpeed::RealTime;  // the record's `speed`
  std::optional<EncodedRun> encoded;                 // none after load
  runtime::Session preprocessor;                     // the embedded feature graph, on the CPU
  runtime::Session encoder;                          // on `accelerator`
  std::optional<EncoderWindow> window;               // only for an encoder loaded with a shortened window
  runtime::Session decoder;                          // on `decoder_on`
  std::vector<std::string> pieces;                   // the decode table; its size is the logits' width V
  std::array<std::uint64_t, 3> prompt{};             // start of transcript, language, transcribe
  std::optional<std::uint64_t> previous;             // "<|startofprev|>" when the model has it
  std::vector<std::uint64_t> hints;                  // term hints (set_terms)
  std::vector<std::size_t> joins;                    // where a comma between two hinted terms starts
  std::optional<PromptContext> context;              // the previous sentence, at most 64 tokens
  std::uint8_t misled = 0;                           // the last 8 checked windows, newest in the low bit
  bool context_off = false;                          // the previous sentence is no longer used
  std::optional<Ranks> ranks;                        // built by the first text encoding
  std::vector<LanguageToken> languages;              // every language token, ascending by id
  Rules rules;
  std::vector<std::string> cache_inputs;             // decoder inputs that begin with "past_key_values.", in order
  std::vector<std::string> decoder_outputs;          // every decoder output, in order
  runtime::Accelerator accelerator;                  // where the encoder runs
  runtime::Accelerator decoder_on;                   // where the decoder runs
  std::optional<std::filesystem::path> cpu_encoder;  // the folder, while a GPU encoder may move to the CPU once
  bool on_device = false;                            // the decoder's cache stays in GPU memory
  std::uint64_t heads = 0;                           // attention heads of one cache input
  std::uint64_t head_dim = 0;                        // width of one head
};

// whisper_tls_flag / set_whisper_tls_flag: the calling thread's switch (false on every new thread). While it is
// set, an encoder loaded on the CPU is loaded with a shortened window. A caller sets it around its loads and
// puts the previous value back.
bool whisper_tls_flag();
void set_whisper_tls_flag(bool on);

// whisper_load: the recognizer of `folder` for `language` (a tag such as "en" or "ko-KR"), the encoder on
// `encoder_on`, the decoder on `decoder_on`; `uint8` asks for uint8 weights (lacks_vnni). In this order, the first
// failure ending the load:
// - the token maps (read_token_map) and "generation_config.json" (read_generation_config);
// - the language token "<|{base}|>": Model "the model does not transcribe {language}" without one;
// - "<|startoftranscript|>", "<|transcribe|>", "<|endoftext|>" and "<|0.00|>" (token_id's Model error); the
//   three prompt ids must fit a signed 64-bit value, else Model "token id out of range";
// - the decode table (pieces_from_vocab's errors);
// - the encoder (whisper_load_encoder), the feature graph (128 bands when "added_tokens.json" has "<|yue|>";
//   Inference), the decoder (whisper_load_decoder);
// - the cache layout: Model "{decoder file} has no cache inputs" when no input begins with "past_key_values." or
//   the first is not a tensor; "decoder cache of shape {dims}" unless it has 4 dimensions; "decoder cache of shape
//   {dims} for {n} tokens" unless its heads and head width are fixed and "<|0.00|>" is below the n entries of
//   the decode table.
[[nodiscard]] AsrResult<Whisper> whisper_load(const std::filesystem::path& folder, std::string_view language,
                                              const runtime::Accelerator& encoder_on,
                                              const runtime::Accelerator& decoder_on, bool uint8);

// whisper_load_cpu: whisper_load with the decoder on the CPU and uint8 from lacks_vnni.
[[nodiscard]] AsrResult<Whisper> whisper_load_cpu(const std::filesystem::path& folder, std::string_view language,
                                                  const runtime::Accelerator& encoder_on);

// whisper_speed: RealTime on a GPU; on the CPU Limited when the int8 pair would load, else TooSlow.
DeviceSpeed whisper_speed(const std::filesystem::path& folder, const runtime::Accelerator& encoder_on);

// LoadedEncoder: an encoder session and, when it was loaded with a shortened window, its positional table.
struct LoadedEncoder {
  runtime::Session session;
  std::optional<EncoderWindow> window;
};

// whisper_load_encoder: load_model_session, except on the CPU with whisper_tls_flag set: the file is mapped,
// turned to uint8 weights when `uint8` (falling back to the mapped bytes), and shortened (shorten_window); a
// shortened model whose table is "embed_positions.weight", float, of 1500 rows is built and run once on a
// 10 s window, and kept with its table when both work. A window that cannot be shortened, and a shortened model
// that ONNX Runtime refuses or cannot run, load the bytes as they were (each with its "tavro-asr: " line). Fails
// with Read (the path) for a file that cannot be mapped or a buffer that cannot be made, with Inference for a
// session that cannot be built.
[[nodiscard]] AsrResult<LoadedEncoder> whisper_load_encoder(const runtime::Accelerator& accelerator,
                                                            const std::filesystem::path& file, bool uint8);

// whisper_load_decoder: load_model_session, except on the CPU: the mapped file's output projection is rewritten
// (project_weights) when it applies, then turned to uint8 weights when `uint8`; a rewritten model ONNX Runtime
// refuses is loaded again as load_model_session does. Fails like load_model_session, and with Read (the path)
// for a file that cannot be mapped or a buffer that cannot be written.
[[nodiscard]] AsrResult<runtime::Session> whisper_load_decoder(const runtime::Accelerator& accelerator,
                                                               const std::filesystem::path& file, bool uint8);

// load_model_session: a session for the file on `accelerator`; with `uint8` the file is read whole and built
// with uint8 weights when rewrite_initializers applies, from the file otherwise. Fails with Inference (the
// builder's or the session's error, a missing file included) or Read (a file that cannot be read for the
// rewrite).
[[nodiscard]] AsrResult<runtime::Session> load_model_session(const runtime::Accelerator& accelerator,
                                                             const std::filesystem::path& file, bool uint8);

// whisper_encode_once: one encoder run of `samples` without the CPU fallback. The cached run is taken out and
// returned when it heard the same samples with the same device-out flag (on_device with a CUDA encoder);
// otherwise the features are computed (Model "preprocessor has no features"), cropped to the shortened window
// (Model "features of shape {dims}" unless [1, mels, T]), and the encoder runs inside its GPU turn (Model
// "encoder has no last_hidden_state"). ONNX Runtime's failures are Inference errors.
[[nodiscard]] AsrResult<EncoderOutput> whisper_encode_once(Whisper& whisper, std::span<const float> samples,
                                                           bool on_device);

// whisper_encode: whisper_encode_once; when it fails and cpu_encoder is set, the encoder is reloaded on the CPU
// once (logged) and the run repeated, the reload's failure being returned instead.
[[nodiscard]] AsrResult<EncoderOutput> whisper_encode(Whisper& whisper, std::span<const float> samples, bool on_device);

// whisper_bind_decoder: a binding on the decoder with "encoder_hidden_states" bound to `output` and every cache
// input to an empty [1, heads, 0, head_dim] tensor. Fails with Inference.
[[nodiscard]] AsrResult<WhisperBinding> whisper_bind_decoder(Whisper& whisper, const EncoderOutput& output);

// StepOutput: the logits of the last position and every output of the run.
struct StepOutput {
  std::vector<float> logits;
  std::vector<NamedTensor> outputs;
};

// whisper_decoder_step: one decoder run: "input_ids" [1, n], "use_cache_branch" [1], "logits" bound to CPU
// memory and every other output to `cache`. Fails with Inference, and with Model "decoder logits of shape {dims}
// for {V} tokens" unless the last dimension is V and there are at least V values.
[[nodiscard]] AsrResult<StepOutput> whisper_decoder_step(WhisperBinding& binding,
                                                         std::span<const std::uint64_t> input_ids, bool use_cache,
                                                         std::span<const std::string> output_names,
                                                         const MemoryDescription& cache, std::size_t vocab);

// whisper_decode: decode_greedy over the decoder: the prompt from the recognizer's fields (decode_prompt), each
// step inside the decoder's GPU turn, and after it the cache handed on (every cache input on the first step,
// only those containing ".decoder." afterwards, from the output named with "present." for "past_key_values.";
// Model "decoder has no {name}" when it is missing).
[[nodiscard]] AsrResult<Decoding> whisper_decode(Whisper& whisper, WhisperBinding& binding,
                                                 const MemoryDescription& cache, bool with_prompt,
                                                 std::size_t max_tokens, std::optional<float> speech_end);

// whisper_decode_stretch: one stretch of at most 30 s: the encoder run, a first decode with the prompt, the
// misled check with a second decode without it, the cached run stored (also after a failed decode), and the
// misled history kept; 3 misled windows of the last 8 switch the previous sentence off for good (logged).
[[nodiscard]] AsrResult<Decoding> whisper_decode_stretch(Whisper& whisper, std::span<const float> samples,
                                                         bool cache_on_device);

// whisper_warm_up: one second of silence through whisper_decode_stretch (on the device first when on_device,
// moving the cache to CPU memory for good on failure, logged).
[[nodiscard]] AsrResult<void> whisper_warm_up(Whisper& whisper);

// whisper_detect_language: the spoken language among `allowed` codes (all the model's when empty) of the first
// 30 s: none without languages or when every sample is below 0.001; else the first step's logits after
// "<|startoftranscript|>" (pick_language). On the device first when on_device, as whisper_warm_up.
[[nodiscard]] AsrResult<std::optional<LanguageGuess>> whisper_detect_language(Whisper& whisper,
                                                                              std::span<const float> samples,
                                                                              std::span<const std::string> allowed);
[[nodiscard]] AsrResult<std::optional<LanguageGuess>> whisper_detect_language_once(Whisper& whisper,
                                                                                   std::span<const float> samples,
                                                                                   std::span<const std::string> allowed,
                                                                                   bool on_device);

// whisper_set_previous: keeps `text` as the decoding context for `language`: its last 64 tokens, with an end
// mark added; nothing is kept without "<|startofprev|>", for a blank text, a language the model lacks, or after
// the context was switched off.
void whisper_set_previous(Whisper& whisper, std::string_view language, std::string_view text);

// whisper_set_language: the prompt's language token for `language`. Fails with Model "the model does not
// transcribe {language}" (the language unchanged) or "token id out of range".
[[nodiscard]] AsrResult<void> whisper_set_language(Whisper& whisper, std::string_view language);

// whisper_transcribe: the pieces of a stretch of any length: 30 s windows (silent ones skipped, the next still
// 30 s later), each decoded with the cache on the device while on_device holds (a failure there logged, the
// cache moved to CPU memory for good and the window decoded again); the mean log-probability over every step
// when a piece came out. A CPU-memory failure is returned; the pieces gathered so far are dropped.
[[nodiscard]] AsrResult<Transcript> whisper_transcribe(Whisper& whisper, std::span<const float> samples);

// whisper_set_terms: the hint tokens of `terms` (pack_hints); none when the model has no "<|startofprev|>".
void whisper_set_terms(Whisper& whisper, std::span<const std::string> terms);

// whisper_clear: drops the cached encoder run, the hints, the context and the misled history.
void whisper_clear(Whisper& whisper);

}  // namespace tavro::asr
