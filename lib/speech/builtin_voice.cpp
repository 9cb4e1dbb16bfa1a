/*
 * Loading gathers the parts of a voice in a fixed order and returns at the first failure, so the
 * earliest fault in that order is the one reported. Selecting swaps style rows between the current
 * slot and the cache and leaves session, symbols and reader alone. Speaking sends the text through
 * the reader, the chunker and the symbol table, then runs the model per chunk and joins the
 * samples. Errors from the lower layers are turned into Synthesis errors on the way out.
 */
#include "speech/builtin_voice.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "runtime/cpu_features.h"
#include "runtime/tensor.h"
#include "speech/builtin/phoneme_chunks.h"
#include "speech/builtin/style_rows.h"
#include "speech/builtin/voice_files.h"
#include "speech/builtin/voice_session.h"
#include "speech/g2p/data_file.h"
#include "speech/g2p/en/english_g2p.h"
#include "speech/g2p/es/spanish_g2p.h"
#include "speech/g2p/ja/japanese_g2p.h"
#include "speech/g2p/zh/mandarin_g2p.h"

namespace tavro::speech {
namespace {

constexpr const char* kWaveform = "waveform";

std::unexpected<SpeechError> synthesis(std::string text) {
  return std::unexpected(SpeechError::synthesis(std::move(text)));
}

// The overload with an error code does not throw on a file system error; such a path counts as
// absent.
bool present(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Moves a concrete reader to the heap behind the G2p interface, so that one BuiltinVoice type can
// hold the reader of whichever language was loaded.
template <class Reader>
SpeechResult<std::unique_ptr<G2p>> owned(Result<Reader> reader) {
  if (!reader) return std::unexpected(synthesis_error_from(reader.error()));
  return std::make_unique<Reader>(std::move(*reader));
}

SpeechResult<std::unique_ptr<G2p>> front_end_new(const VoiceLanguage& language, const std::filesystem::path& folder) {
  if (language.code == "en") return owned(english_g2p_new(folder));
  if (language.code == "ja") return owned(japanese_g2p_new(folder));
  if (language.code == "zh") return owned(mandarin_g2p_new(folder));
  // The code comes from the language table, so what is left here is "es". Its reader takes no
  // folder and needs no error path.
  return std::make_unique<SpanishG2p>();
}

SpeechResult<SymbolTable> symbols_load(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kSymbolTableFile;
  // Tested before reading so that a missing file gets this message instead of the reader's own.
  if (!present(path)) return synthesis(path.string() + " not found");
  auto text = read_data_file(folder, kSymbolTableFile, kSymbolTableMaxBytes);
  if (!text) return std::unexpected(synthesis_error_from(text.error()));
  auto symbols = symbol_table_parse(*text);
  if (!symbols) return std::unexpected(synthesis_error_from(symbols.error()));
  return std::move(*symbols);
}

// Loading passes true for `missing_by_path` and so reports a missing file as "not found";
// selecting passes false and leaves a missing file to the read error.
SpeechResult<std::vector<float>> style_load(const std::filesystem::path& folder, std::string_view voice,
                                            bool missing_by_path) {
  const std::filesystem::path path = style_file_path(folder, voice);
  if (missing_by_path && !present(path)) return synthesis(path.string() + " not found");
  auto rows = style_rows_read(path);
  if (!rows) return std::unexpected(synthesis_error_from(rows.error()));
  return std::move(*rows);
}

}  // namespace

SpeechResult<BuiltinVoice> builtin_voice_load(const std::filesystem::path& folder, std::string_view code,
                                              bool prefer_full, std::optional<std::string_view> requested) {
  const bool lacks_vnni = runtime::lacks_vnni();
  const VoiceLanguage* language = builtin_language(code);
  if (language == nullptr) return std::unexpected(SpeechError::no_voice(std::string(code)));
  const std::string_view voice = voice_pick(folder, *language, requested);
  auto symbols = symbols_load(folder);
  if (!symbols) return std::unexpected(symbols.error());
  auto style = style_load(folder, voice, true);
  if (!style) return std::unexpected(style.error());
  auto front_end = front_end_new(*language, folder);
  if (!front_end) return std::unexpected(front_end.error());
  const auto model = voice_model_file(folder, prefer_full);
  if (!model) return synthesis("no voice model in " + folder.string());
  auto session = voice_session_open(*model, lacks_vnni);
  if (!session) return std::unexpected(session.error());
  // The values follow the field order of BuiltinVoice, since this is aggregate initialization; the
  // last one is the empty style cache.
  return BuiltinVoice{std::move(*session),   std::move(*style), folder, std::move(*symbols),
                      std::move(*front_end), language,          voice,  {}};
}

SpeechResult<void> builtin_voice_select(BuiltinVoice& voice, std::optional<std::string_view> requested) {
  const std::string_view chosen = voice_pick(voice.folder, *voice.language, requested);
  // Leaves early so that the current voice is neither read again nor put into the cache.
  if (chosen == voice.voice) return {};
  std::vector<float> rows;
  if (auto cached = voice.style_cache.find(chosen); cached != voice.style_cache.end()) {
    // The rows are moved out and the emptied entry erased, so the chosen voice has its rows in
    // `style` and not in the cache as well.
    rows = std::move(cached->second);
    voice.style_cache.erase(cached);
  } else {
    auto read = style_load(voice.folder, chosen, false);
    // Up to here `voice` is unchanged on this path, which keeps it usable with its old rows after
    // a failed read.
    if (!read) return std::unexpected(read.error());
    rows = std::move(*read);
  }
  // The outgoing rows must be stored under the outgoing id before the next two lines overwrite
  // both. The key is a view, so the id has to live in storage that outlasts the cache, as the ids
  // of the language table do.
  voice.style_cache.insert_or_assign(voice.voice, std::move(voice.style));
  voice.style = std::move(rows);
  voice.voice = chosen;
  return {};
}

float builtin_speed(double speed) {
  // Tested before the clamp, which would pass NaN through and turn an infinity into 0.5 or 2.0
  // rather than 1.0.
  if (!std::isfinite(speed)) return 1.0f;
  return static_cast<float>(std::clamp(speed, 0.5, 2.0));
}

SpeechResult<AudioChunk> builtin_voice_speak(BuiltinVoice& voice, std::string_view text, double speed) {
  AudioChunk out{{}, kBuiltinVoiceRate};
  const std::vector<std::u32string> chunks = phoneme_chunks(voice.front_end->phonemize(text));
  if (chunks.empty()) return out;
  const auto& outputs = voice.session.output_names();
  if (std::find(outputs.begin(), outputs.end(), kWaveform) == outputs.end()) {
    return synthesis("the voice model has no waveform output");
  }
  // Declared outside the loop because the one tensor made over it serves the runs of all chunks.
  float speed32 = builtin_speed(speed);
  const std::int64_t one[] = {1};
  auto speed_tensor = runtime::Tensor::view(std::span<float>(&speed32, 1), one);
  if (!speed_tensor) return std::unexpected(synthesis_error_from(speed_tensor.error()));
  for (const std::u32string& chunk : chunks) {
    std::vector<std::int64_t> ids = phoneme_ids(chunk, voice.symbols);
    // A chunk made up of unknown symbols is skipped, and later chunks are still spoken.
    if (ids.empty()) continue;
    // Counted before the zeros go in, because the style row is chosen by the number of symbols:
    // "abc" looks up with 3 although the model gets 5 ids.
    const std::size_t n = ids.size();
    ids.insert(ids.begin(), 0);
    ids.push_back(0);
    std::span<const float> row = style_row(voice.style, n);
    // The tensor view wants writable floats and the row is read-only, so the run gets its own
    // copy.
    std::vector<float> style(row.begin(), row.end());
    const std::int64_t ids_shape[] = {1, static_cast<std::int64_t>(ids.size())};
    const std::int64_t style_shape[] = {1, static_cast<std::int64_t>(style.size())};
    auto ids_tensor = runtime::Tensor::view(std::span<std::int64_t>(ids), ids_shape);
    if (!ids_tensor) return std::unexpected(synthesis_error_from(ids_tensor.error()));
    auto style_tensor = runtime::Tensor::view(std::span<float>(style), style_shape);
    if (!style_tensor) return std::unexpected(synthesis_error_from(style_tensor.error()));
    const runtime::Input inputs[] = {{"input_ids", &*ids_tensor}, {"style", &*style_tensor}, {"speed", &*speed_tensor}};
    const char* const wanted[] = {kWaveform};
    auto result = voice.session.run(inputs, wanted);
    // Returning here drops the samples that earlier chunks already added to `out`.
    if (!result) return std::unexpected(synthesis_error_from(result.error()));
    if (result->empty()) return synthesis("the voice model has no waveform output");
    auto samples = (*result)[0].data<float>();
    if (!samples) return std::unexpected(synthesis_error_from(samples.error()));
    out.samples.insert(out.samples.end(), samples->begin(), samples->end());
  }
  return out;
}

}  // namespace tavro::speech
