/*
 * Loads a voice folder into one record, taking each part in turn and returning at the first that
 * fails, so a caller gets a complete set or one error. Most models go through session_load; the
 * talker has its own path because its bytes may be rewritten in memory first, and the predictor
 * because the folder's contents decide its kind. Input and output names read from the sessions are
 * checked here, so that generation can rely on the cache layout. Runtime errors are turned into
 * speech errors that name the model file.
 */
#include "speech/korean/model_set.h"

#include <system_error>
#include <utility>

#include "runtime/buffer.h"
#include "runtime/session_builder.h"
#include "speech/korean/int8_compute/matmul_int8.h"

namespace tavro::speech {
namespace {

SpeechError failed(std::string text) { return SpeechError::synthesis(std::move(text)); }

SpeechError session_error(std::string_view name, const Error& error) {
  return failed(std::string(name) + " on " + runtime::accelerator_fmt(runtime::Cpu{}) + ": " + error.message);
}

bool file_exists(const std::filesystem::path& path) {
  // The error_code overload reports failure instead of throwing. A path that cannot be examined
  // counts as absent, so the caller reports it as not found.
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

SpeechResult<runtime::Session> talker_load(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kTalkerFile;
  if (!file_exists(path)) return std::unexpected(failed(path.string() + " not found"));
  auto file = runtime::map_model_file(path);
  if (!file) {
    // The runtime's reading errors end with the path, which this message already begins with.
    std::string_view why = file.error().message;
    const std::string named = ": " + path.string();
    // With the path /v/t.onnx, a reason "cannot read: /v/t.onnx" is cut to "cannot read", and the
    // message becomes "/v/t.onnx: cannot read". A reason that ends differently is kept whole.
    if (why.ends_with(named)) why.remove_suffix(named.size());
    return std::unexpected(failed(path.string() + ": " + std::string(why)));
  }
  const auto rewritten = matmul_int8_rewrite(runtime::buffer_bytes(*file));
  // An empty answer covers both a talker that needs no change and bytes that do not split as a
  // model. Loading from the file serves the first and lets ONNX Runtime report the second.
  if (!rewritten) return session_load(folder, kTalkerFile);
  auto builder = runtime::session_builder(runtime::Cpu{});
  if (!builder) return std::unexpected(session_error(kTalkerFile, builder.error()));
  auto session = builder->build_from_memory(*rewritten);
  if (!session) return std::unexpected(session_error(kTalkerFile, session.error()));
  return std::move(*session);
}

SpeechResult<CodePredictor> predictor_load(const std::filesystem::path& folder) {
  // The file's presence alone picks the predictor, and the variant's alternative records that
  // choice for code_predict.
  if (!file_exists(folder / kCachedCodePredictorFile)) {
    auto plain = session_load(folder, kPlainPredictorFile);
    if (!plain) return std::unexpected(plain.error());
    return PlainPredictor{std::move(*plain)};
  }
  auto cached = session_load(folder, kCachedCodePredictorFile);
  if (!cached) return std::unexpected(cached.error());
  // The names are taken while the session is still in `cached`; it is moved into the result only
  // after they have been checked.
  auto caches = predictor_cache_inputs(cached->input_names(), cached->output_names());
  if (!caches) return std::unexpected(failed(std::string(kCachedCodePredictorFile).append(" has unexpected inputs")));
  return CachedPredictor{std::move(*cached), std::move(*caches)};
}

}  // namespace

SpeechResult<runtime::Session> session_load(const std::filesystem::path& folder, std::string_view name) {
  const std::filesystem::path path = folder / name;
  if (!file_exists(path)) return std::unexpected(failed(path.string() + " not found"));
  auto builder = runtime::session_builder(runtime::Cpu{});
  if (!builder) return std::unexpected(session_error(name, builder.error()));
  auto session = builder->build_from_file(path);
  if (!session) return std::unexpected(session_error(name, session.error()));
  return std::move(*session);
}

std::optional<std::size_t> talker_cache_count(std::size_t inputs, std::size_t outputs) {
  // The size test comes first, so the subtractions cannot wrap for 0 to 3 inputs. For example, 59
  // inputs need 58 outputs and give 56 caches; 59 inputs with 59 outputs give none.
  if (inputs <= 3 || outputs != inputs - 1) return std::nullopt;
  return inputs - 3;
}

std::optional<std::vector<std::string>> predictor_cache_inputs(const std::vector<std::string>& inputs,
                                                               const std::vector<std::string>& outputs) {
  // The size is tested before the names, which keeps the three index reads in range. Position
  // matters as well as spelling: the same names in another order are refused.
  if (inputs.size() <= 3 || inputs[0] != "talker_hidden" || inputs[1] != "id" || inputs[2] != "head") {
    return std::nullopt;
  }
  std::vector<std::string> caches(inputs.begin() + 3, inputs.end());
  // Every cache input needs its updated counterpart among the outputs, plus one output for the
  // prediction: 4 caches require exactly 5 outputs.
  if (outputs.size() != caches.size() + 1) return std::nullopt;
  return caches;
}

SpeechResult<KoreanModelSet> korean_models_load(const std::filesystem::path& folder, KoreanVoice voice,
                                                std::uint64_t language_token, std::string_view warm_up_text) {
  // Checked before any file is opened, so a bad vector fails without the cost of loading models. A
  // speaker token skips this test.
  if (const auto* vector = std::get_if<SpeakerVector>(&voice); vector && vector->values.size() != kSpeakerVectorWidth) {
    return std::unexpected(failed("a speaker vector of an unexpected width"));
  }
  auto tokenizer = tokenizer_load(folder);
  if (!tokenizer) return std::unexpected(tokenizer.error());
  auto talker = talker_load(folder);
  if (!talker) return std::unexpected(talker.error());
  // Counted before the remaining models are loaded, so a talker of the wrong shape ends the load
  // early.
  const auto caches = talker_cache_count(talker->input_names().size(), talker->output_names().size());
  if (!caches) return std::unexpected(failed(std::string(kTalkerFile).append(" has an unexpected cache")));
  auto text_embedder = session_load(folder, kTextEmbedFile);
  if (!text_embedder) return std::unexpected(text_embedder.error());
  auto codec_embedder = session_load(folder, kCodecEmbedFile);
  if (!codec_embedder) return std::unexpected(codec_embedder.error());
  auto residual_embedder = session_load(folder, kResidualEmbedFile);
  if (!residual_embedder) return std::unexpected(residual_embedder.error());
  auto predictor = predictor_load(folder);
  if (!predictor) return std::unexpected(predictor.error());
  auto decoder = session_load(folder, kDecoderFile);
  if (!decoder) return std::unexpected(decoder.error());
  // Both name lists must be taken before the return below: its initializers run in order, and
  // `.talker` moves the session away before `.talker_inputs` is set.
  std::vector<std::string> talker_inputs = talker->input_names();
  std::vector<std::string> talker_outputs = talker->output_names();
  // The set stores the warm-up text as a view, so the caller's characters must outlive it. Each
  // load starts from the same random state, and the speed stays 0 until model_set_measure has run.
  return KoreanModelSet{
      .tokenizer = std::move(*tokenizer),
      .talker = std::move(*talker),
      .text_embedder = std::move(*text_embedder),
      .codec_embedder = std::move(*codec_embedder),
      .residual_embedder = std::move(*residual_embedder),
      .talker_inputs = std::move(talker_inputs),
      .talker_outputs = std::move(talker_outputs),
      .code_predictor = std::move(*predictor),
      .decoder = std::move(*decoder),
      .voice = std::move(voice),
      .accelerator = runtime::Cpu{},
      .warm_up_text = warm_up_text,
      .talker_cache_count = *caches,
      .random_state = kRandomStart,
      .seconds_per_frame = 0,
      .language_token = language_token,
  };
}

}  // namespace tavro::speech
