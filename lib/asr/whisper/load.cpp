// Loading a Whisper model folder: the token tables, the sessions with their load-time rewrites, and the cache
// layout of the merged decoder.
#include <algorithm>
#include <cstring>
#include <limits>
#include <variant>

#include "asr/whisper/features.h"
#include "asr/whisper/stretch.h"
#include "asr/whisper/whisper.h"
#include "base/log.h"
#include "base/text.h"
#include "runtime/buffer.h"
#include "runtime/cpu_features.h"
#include "runtime/int8_weights.h"
#include "runtime/model_writer.h"
#include "runtime/projection.h"
#include "runtime/session_builder.h"
#include "runtime/window.h"

namespace tavro::asr {
namespace {

namespace rt = runtime;

constexpr const char* kCachePrefix = "past_key_values.";
constexpr const char* kPositionsInput = "embed_positions.weight";

// One flag per thread, off at first. whisper_load_encoder reads it on the thread that loads, so
// setting it on another thread has no effect there. The same holds when a failing GPU encoder is
// reloaded on the CPU.
thread_local bool tls_window = false;

void log_load(const std::string& text) { base::log_line("tavro-asr", text); }

std::string file_name(const std::filesystem::path& file) { return file.filename().string(); }

bool is_cpu(const rt::Accelerator& accelerator) { return std::holds_alternative<rt::Cpu>(accelerator); }

// Tokens are fed to the decoder as int64, so ids above that range are refused at load.
bool fits_signed(std::uint64_t id) {
  return id <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

[[nodiscard]] AsrResult<rt::Session> build_from(const rt::Accelerator& accelerator,
                                                std::span<const std::uint8_t> bytes) {
  auto builder = rt::session_builder(accelerator);
  if (!builder) return std::unexpected(AsrError::inference(builder.error()));
  auto session = builder->build_from_memory(bytes);
  if (!session) return std::unexpected(AsrError::inference(session.error()));
  return std::move(*session);
}

AsrResult<rt::Session> build_from_file(const rt::Accelerator& accelerator, const std::filesystem::path& file) {
  auto builder = rt::session_builder(accelerator);
  if (!builder) return std::unexpected(AsrError::inference(builder.error()));
  auto session = builder->build_from_file(file);
  if (!session) return std::unexpected(AsrError::inference(session.error()));
  return std::move(*session);
}

// A file that cannot be mapped is reported as a read error with its path, unlike a session that
// fails to build, which is an inference error.
[[nodiscard]] AsrResult<rt::ModelBuffer> map_file(const std::filesystem::path& file) {
  auto mapped = rt::map_model_file(file);
  if (!mapped) return std::unexpected(AsrError::read(file.string(), mapped.error().message));
  return std::move(*mapped);
}

// with_uint8: the bytes turned to uint8 weights, or none (each case logged).
std::optional<rt::ModelBuffer> with_uint8(std::span<const std::uint8_t> bytes, const std::filesystem::path& file) {
  // Having nothing to rewrite is not a failure: the caller goes on with the bytes or the file it
  // already has.
  auto rewritten = rt::rewrite_initializers(bytes);
  if (!rewritten) {
    log_load(file_name(file) + " has no int8 weights to turn uint8: loaded as it is");
    return std::nullopt;
  }
  log_load(file_name(file) + " loads with uint8 weights (this processor has no VNNI)");
  return std::move(*rewritten);
}

// Turns a rewritten model into one block of bytes. The encoded length is worked out first, so the
// buffer is allocated once at its final size and then filled.
AsrResult<rt::ModelBuffer> written(const rt::RewrittenModel& model, const std::filesystem::path& file) {
  auto buffer = rt::model_buffer_new(rt::proto_encoded_len(model.fields, model.graph_len));
  if (!buffer) return std::unexpected(AsrError::read(file.string(), buffer.error().message));
  if (auto ok = rt::write_model(model, rt::buffer_bytes_mut(*buffer)); !ok) {
    return std::unexpected(AsrError::read(file.string(), ok.error().message));
  }
  return std::move(*buffer);
}

// usable_table: the positional table as floats when it is Whisper's: "embed_positions.weight", 32-bit floats,
// 1500 rows.
std::optional<EncoderWindow> usable_table(const rt::PositionTable& table) {
  // The width is checked to be positive first, because the cast and the divisions below depend on
  // it.
  if (table.name != kPositionsInput || table.float16 || table.width <= 0) return std::nullopt;
  const auto width = static_cast<std::size_t>(table.width);
  // Sizes are in bytes, 4 per float. With a width of 512 a row takes 2048 bytes, so 1500 rows must
  // come to exactly 3,072,000; a remainder or another row count rejects the table.
  if (table.values.size() % (4 * width) != 0 || table.values.size() / (4 * width) != kWhisperPositions) {
    return std::nullopt;
  }
  EncoderWindow window{.positions = std::vector<float>(table.values.size() / 4), .width = width};
  // Copied as bytes into floats of our own, so the window does not depend on the mapped model
  // after loading.
  std::memcpy(window.positions.data(), table.values.data(), table.values.size());
  return window;
}

// try_short_window: one run of a 10 s window through a shortened encoder: a rewrite that left the positions
// somewhere in the graph fails here instead of at the first recognition.
[[nodiscard]] AsrResult<void> try_short_window(rt::Session& session, const EncoderWindow& window) {
  const auto& names = session.input_names();
  const auto features_input = std::find(names.begin(), names.end(), "input_features");
  if (features_input == names.end()) return std::unexpected(AsrError::model("encoder has no input_features"));
  auto dims = TAVRO_TRY(input_dimensions(session, static_cast<std::size_t>(features_input - names.begin())));
  if (!dims || dims->size() != 3 || (*dims)[1] <= 0) return {};  // the mel count cannot be told: untested
  const std::int64_t mels = (*dims)[1];
  // A length of 0 samples asks for the shortest window there is. Its frames are then paired with
  // half as many positions: 1000 frames go with the first 500 rows.
  const std::size_t frames = window_frames(0);
  std::vector<float> features(static_cast<std::size_t>(mels) * frames, 0.0f);
  std::vector<float> positions(window.positions.begin(),
                               window.positions.begin() + static_cast<std::ptrdiff_t>(frames / 2 * window.width));
  const std::int64_t features_shape[] = {1, mels, static_cast<std::int64_t>(frames)};
  const std::int64_t positions_shape[] = {static_cast<std::int64_t>(frames / 2),
                                          static_cast<std::int64_t>(window.width)};
  auto features_tensor = rt::Tensor::view(std::span(features), features_shape);
  if (!features_tensor) return std::unexpected(AsrError::inference(features_tensor.error()));
  auto positions_tensor = rt::Tensor::view(std::span(positions), positions_shape);
  if (!positions_tensor) return std::unexpected(AsrError::inference(positions_tensor.error()));
  const rt::Input inputs[] = {{"input_features", &*features_tensor}, {kPositionsInput, &*positions_tensor}};
  // Zeros are enough as input, since only the success of the run counts; the outputs are not
  // looked at.
  auto outputs = session.run(inputs);
  if (!outputs) return std::unexpected(AsrError::inference(outputs.error()));
  return {};
}

AsrError no_cache_inputs(const std::string& decoder_file) {
  return AsrError::model(decoder_file + " has no cache inputs");
}

// The two sizes whisper_bind_decoder needs to make empty caches: dimensions 1 and 3 of a cache
// input.
struct CacheLayout {
  std::uint64_t heads = 0;
  std::uint64_t head_dim = 0;
};

// Reads the layout from the first cache input, and whisper_bind_decoder then uses it for all of
// them. It also checks the token table against the first timestamp, so a vocabulary without
// timestamps is refused at load.
[[nodiscard]] AsrResult<CacheLayout> cache_layout(const rt::Session& decoder, const std::string& decoder_file,
                                                  std::size_t pieces, std::uint64_t timestamp_begin) {
  const auto& names = decoder.input_names();
  std::size_t index = 0;
  while (index < names.size() && !names[index].starts_with(kCachePrefix)) ++index;
  // Without this check, a decoder that has no cache inputs would be asked for the dimensions of an
  // input past the end.
  if (index == names.size()) return std::unexpected(no_cache_inputs(decoder_file));
  auto dims = TAVRO_TRY(input_dimensions(decoder, index));
  if (!dims) return std::unexpected(no_cache_inputs(decoder_file));
  const auto& shape = *dims;
  if (shape.size() != 4) return std::unexpected(AsrError::model("decoder cache of shape " + bracketed_shape(shape)));
  // The sizes must be positive numbers because they are cast to unsigned and used in a tensor
  // shape. Dimensions 0 and 2 are not checked: empty caches set them to 1 and 0 themselves.
  if (shape[1] <= 0 || shape[3] <= 0 || timestamp_begin >= pieces) {
    return std::unexpected(AsrError::model("decoder cache of shape " + bracketed_shape(shape) + " for " +
                                           std::to_string(pieces) + " tokens"));
  }
  return CacheLayout{.heads = static_cast<std::uint64_t>(shape[1]), .head_dim = static_cast<std::uint64_t>(shape[3])};
}

}  // namespace

bool whisper_tls_flag() { return tls_window; }

// Has to be called before loading, as the flag is read only while an encoder is being loaded.
void set_whisper_tls_flag(bool on) { tls_window = on; }

// Takes over the three sessions only. whisper_load fills in the remaining fields before it returns
// the object.
Whisper::Whisper(runtime::Session preprocessor, runtime::Session encoder, runtime::Session decoder)
    : preprocessor(std::move(preprocessor)), encoder(std::move(encoder)), decoder(std::move(decoder)) {}

// Rates the encoder's device alone. On the CPU it asks whisper_model_files, so the rating follows
// the file that would really load: a folder with just one int8 file counts as TooSlow.
DeviceSpeed whisper_speed(const std::filesystem::path& folder, const runtime::Accelerator& encoder_on) {
  if (!is_cpu(encoder_on)) return DeviceSpeed::RealTime;
  return whisper_model_files(folder, encoder_on).first == kWhisperEncoderInt8File ? DeviceSpeed::Limited
                                                                                  : DeviceSpeed::TooSlow;
}

// Loads a session, on request with its weights turned to uint8. If there is nothing to turn, the
// file is loaded unchanged.
AsrResult<runtime::Session> load_model_session(const runtime::Accelerator& accelerator,
                                               const std::filesystem::path& file, bool uint8) {
  if (!uint8) return build_from_file(accelerator, file);
  auto builder = rt::session_builder(accelerator);
  if (!builder) return std::unexpected(AsrError::inference(builder.error()));
  auto bytes = TAVRO_TRY(map_file(file));
  auto rewritten = with_uint8(rt::buffer_bytes(bytes), file);
  if (!rewritten) return build_from_file(accelerator, file);
  // Built from the rewritten bytes in memory; the file on disk stays as it is.
  auto session = builder->build_from_memory(rt::buffer_bytes(*rewritten));
  if (!session) return std::unexpected(AsrError::inference(session.error()));
  return std::move(*session);
}

// Tries to give a CPU encoder a shorter window and falls back to the full one. The returned window
// is set only if the session takes the positions as an input, and whisper_encode_once relies on
// that.
AsrResult<LoadedEncoder> whisper_load_encoder(const runtime::Accelerator& accelerator,
                                              const std::filesystem::path& file, bool uint8) {
  // Off the CPU, or with the thread's flag off, the encoder loads the plain way and keeps its full
  // window.
  if (!is_cpu(accelerator) || !whisper_tls_flag()) {
    auto session = TAVRO_TRY(load_model_session(accelerator, file, uint8));
    return LoadedEncoder{.session = std::move(session), .window = std::nullopt};
  }
  auto mapped = TAVRO_TRY(map_file(file));
  // Declared here because `bytes` may point into it. Both this buffer and the mapping have to last
  // until the final fallback below has used `bytes`.
  std::optional<rt::ModelBuffer> flipped;
  if (uint8) flipped = with_uint8(rt::buffer_bytes(mapped), file);
  const std::span<const std::uint8_t> bytes = rt::buffer_bytes(flipped ? *flipped : mapped);

  // The uint8 step comes first, so the fallback to the full window also has the uint8 weights.
  auto windowed = rt::shorten_window(bytes);
  std::optional<EncoderWindow> window;
  // A rewrite that succeeded can still be dropped here: a table of another type or row count
  // leaves `window` empty, and the encoder keeps its 30 s.
  if (windowed) window = usable_table(windowed->table);
  if (window) {
    auto buffer = TAVRO_TRY(written(windowed->model, file));
    auto session = build_from(accelerator, rt::buffer_bytes(buffer));
    // Collects both kinds of failure, a session that does not build and a trial run that fails, so
    // they share one log line and one fallback.
    AsrResult<void> tried;
    if (session) {
      tried = try_short_window(*session, *window);
    } else {
      tried = std::unexpected(std::move(session.error()));
    }
    if (tried) return LoadedEncoder{.session = std::move(*session), .window = std::move(window)};
    log_load(file_name(file) +
             " hears its whole 30 s window (its shortened window did not run: " + tried.error().display() + ")");
  } else {
    log_load(file_name(file) + " hears its whole 30 s window (it cannot be made to hear less)");
  }
  // Starts again from the bytes before shortening, so nothing of the rewrite remains in this
  // session.
  auto session = TAVRO_TRY(build_from(accelerator, bytes));
  return LoadedEncoder{.session = std::move(session), .window = std::nullopt};
}

// Loads the decoder, on the CPU with its output projection rewritten if the model allows it. A
// rewritten model that does not build is logged and the original file loaded in its place.
AsrResult<runtime::Session> whisper_load_decoder(const runtime::Accelerator& accelerator,
                                                 const std::filesystem::path& file, bool uint8) {
  if (!is_cpu(accelerator)) return load_model_session(accelerator, file, uint8);
  auto mapped = TAVRO_TRY(map_file(file));
  auto projected = rt::project_weights(rt::buffer_bytes(mapped));
  // No projection to rewrite is an ordinary case, and the usual loading takes over, including its
  // uint8 step.
  if (!projected) return load_model_session(accelerator, file, uint8);
  auto buffer = TAVRO_TRY(written(*projected, file));
  log_load(file_name(file) + " turns its output projection around once at load");
  std::optional<rt::ModelBuffer> flipped;
  // Applied to the projected bytes, so the session gets both rewrites. If there are no int8
  // weights, the projected model is used alone.
  if (uint8) flipped = with_uint8(rt::buffer_bytes(buffer), file);
  auto session = build_from(accelerator, rt::buffer_bytes(flipped ? *flipped : buffer));
  if (session) return std::move(*session);
  log_load(file_name(file) + " did not load rewritten (" + session.error().display() + "): loaded as it is");
  return load_model_session(accelerator, file, uint8);
}

// Reads the tables first and builds the sessions after, so a missing language or token is reported
// before the large files are loaded. The object is put together only once nothing can fail any
// more.
AsrResult<Whisper> whisper_load(const std::filesystem::path& folder, std::string_view language,
                                const runtime::Accelerator& encoder_on, const runtime::Accelerator& decoder_on,
                                bool uint8) {
  auto vocab = TAVRO_TRY(read_token_map(folder / kWhisperVocabFile));
  auto added = TAVRO_TRY(read_token_map(folder / kWhisperAddedTokensFile));
  auto config = TAVRO_TRY(read_generation_config(folder / kWhisperGenerationConfigFile));

  const std::string language_token = "<|" + language_base(language) + "|>";
  auto language_id = token_id(added, vocab, language_token);
  if (!language_id) return std::unexpected(AsrError::model("the model does not transcribe " + std::string(language)));
  auto start = TAVRO_TRY(token_id(added, vocab, "<|startoftranscript|>"));
  // These ids go into the prompt, which is fed to the decoder as int64.
  if (!fits_signed(start) || !fits_signed(*language_id))
    return std::unexpected(AsrError::model("token id out of range"));
  auto transcribe = TAVRO_TRY(token_id(added, vocab, "<|transcribe|>"));
  if (!fits_signed(transcribe)) return std::unexpected(AsrError::model("token id out of range"));
  auto end = TAVRO_TRY(token_id(added, vocab, "<|endoftext|>"));
  auto timestamp_begin = TAVRO_TRY(token_id(added, vocab, "<|0.00|>"));

  auto pieces = TAVRO_TRY(pieces_from_vocab(vocab, added));
  std::vector<LanguageToken> languages = languages_of(added);

  // Encoder and decoder are chosen by their own devices, so the pair can be mixed: a GPU encoder
  // in fp16 with a CPU decoder in int8.
  const auto encoder_file = whisper_model_files(folder, encoder_on).first;
  const auto decoder_file = whisper_model_files(folder, decoder_on).second;
  // The uint8 request is passed on only for the int8 file; the fp16 one is loaded without trying
  // the rewrite.
  auto encoder =
      whisper_load_encoder(encoder_on, folder / encoder_file, uint8 && encoder_file == kWhisperEncoderInt8File);
  if (!encoder) return std::unexpected(std::move(encoder.error()));

  auto features = rt::cpu_session_builder();
  if (!features) return std::unexpected(AsrError::inference(features.error()));
  // The band count follows from the token table and must suit the encoder, which takes these
  // features as its input.
  auto preprocessor = features->build_from_memory(whisper_features_graph(added.contains("<|yue|>") ? 128 : 80));
  if (!preprocessor) return std::unexpected(AsrError::inference(preprocessor.error()));

  auto decoder =
      whisper_load_decoder(decoder_on, folder / decoder_file, uint8 && decoder_file == kWhisperDecoderInt8File);
  if (!decoder) return std::unexpected(std::move(decoder.error()));

  // The names and the layout are taken from the decoder here, before it is moved into the object
  // below.
  std::vector<std::string> cache_inputs;
  for (const auto& name : decoder->input_names()) {
    if (name.starts_with(kCachePrefix)) cache_inputs.push_back(name);
  }
  std::vector<std::string> decoder_outputs = decoder->output_names();
  auto layout = TAVRO_TRY(cache_layout(*decoder, decoder_file, pieces.size(), timestamp_begin));

  Whisper whisper(std::move(*preprocessor), std::move(encoder->session), std::move(*decoder));
  whisper.device_speed = whisper_speed(folder, encoder_on);
  whisper.window = std::move(encoder->window);
  whisper.pieces = std::move(pieces);
  // The positions have fixed meanings elsewhere: detection starts from slot 0, and
  // whisper_set_language overwrites slot 1, which is also compared with the language of the
  // previous sentence.
  whisper.prompt = {start, *language_id, transcribe};
  // This token is optional. Without it `previous` stays empty, and whisper_set_previous then sets
  // no context.
  if (auto it = added.find("<|startofprev|>"); it != added.end() && fits_signed(it->second)) {
    whisper.previous = it->second;
  }
  whisper.languages = std::move(languages);
  whisper.rules = rules_from(config, end, timestamp_begin);
  whisper.cache_inputs = std::move(cache_inputs);
  whisper.decoder_outputs = std::move(decoder_outputs);
  whisper.accelerator = encoder_on;
  whisper.decoder_on = decoder_on;
  // Leaves the way open for whisper_encode to move a failing encoder to the CPU. With the decoder
  // on a GPU as well it stays empty, and an encoder error is returned.
  if (rt::is_gpu(encoder_on) && is_cpu(decoder_on)) whisper.cpu_encoder = folder;
  // Only a first assumption: the warm-up or language detection turns it off if the decoder's cache
  // does not work in GPU memory.
  whisper.on_device = rt::is_gpu(decoder_on);
  whisper.heads = layout.heads;
  whisper.head_dim = layout.head_dim;
  return whisper;
}

// Keeps the decoder on the CPU whatever the encoder runs on, and asks for uint8 weights exactly
// when the processor lacks VNNI.
AsrResult<Whisper> whisper_load_cpu(const std::filesystem::path& folder, std::string_view language,
                                    const runtime::Accelerator& encoder_on) {
  return whisper_load(folder, language, encoder_on, rt::Cpu{}, rt::lacks_vnni());
}

}  // namespace tavro::asr
