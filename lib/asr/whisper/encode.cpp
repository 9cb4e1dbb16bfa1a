// Running Whisper on one stretch: features, the encoder (its last run reused, a failing GPU encoder moved to the
// CPU once), the decoding of a stretch with the misled check, language detection, and the previous sentence.
#include <algorithm>
#include <bit>
#include <limits>
#include <variant>

#include "asr/whisper/stretch.h"
#include "asr/whisper/whisper.h"
#include "base/log.h"
#include "runtime/cpu_features.h"
#include "runtime/gpu_turns.h"
#include "runtime/session_builder.h"

namespace tavro::asr {
namespace {

namespace rt = runtime;

// The "%s" is filled in by gpu_cache_line with a plain text replacement, not by a printf call.
constexpr const char* kGpuCacheLine =
    "Whisper cannot keep its decoder cache in GPU memory (%s); using CPU memory from now on, which is slower";

void log(const std::string& text) { base::log_line("tavro-asr", text); }

// Exact equality is the key of the encoder cache. A stretch holding a NaN therefore does not match
// even itself and is encoded again.
bool same_samples(std::span<const float> a, std::span<const float> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());  // NaN never compares equal
}

AsrError runtime_error(const Error& error) { return AsrError::inference(error); }

// Features: "features" of the preprocessor as [1, mels, frames].
struct Features {
  // Stored row by row: mel m at frame f is values[m * frames + f]. crop relies on this layout.
  std::vector<float> values;
  std::int64_t mels = 0;
  std::int64_t frames = 0;
};

// Runs the preprocessor on one row of samples and checks the result before anything computes
// offsets from its shape.
[[nodiscard]] AsrResult<Features> run_features(Whisper& whisper, std::span<const float> samples) {
  const auto& names = whisper.preprocessor.output_names();
  if (std::find(names.begin(), names.end(), "features") == names.end()) {
    return std::unexpected(AsrError::model("preprocessor has no features"));
  }
  // `wave` and `count` are the storage behind the two tensor views, so both must stay alive and in
  // place until the run has returned.
  std::vector<float> wave(samples.begin(), samples.end());
  std::int64_t count = static_cast<std::int64_t>(wave.size());
  const std::int64_t wave_shape[] = {1, count};
  const std::int64_t lens_shape[] = {1};
  auto waveforms = rt::Tensor::view(std::span(wave), wave_shape);
  if (!waveforms) return std::unexpected(runtime_error(waveforms.error()));
  auto lens = rt::Tensor::view(std::span(&count, 1), lens_shape);
  if (!lens) return std::unexpected(runtime_error(lens.error()));
  static const char* const kOutputs[] = {"features"};
  const rt::Input inputs[] = {{"waveforms", &*waveforms}, {"waveforms_lens", &*lens}};
  auto outputs = whisper.preprocessor.run(inputs, kOutputs);
  if (!outputs) return std::unexpected(runtime_error(outputs.error()));
  auto shape = (*outputs)[0].shape();
  if (!shape) return std::unexpected(runtime_error(shape.error()));
  auto values = (*outputs)[0].data<float>();
  if (!values) return std::unexpected(runtime_error(values.error()));
  const auto& dims = *shape;
  // Negative dimensions are refused before the product is cast to an unsigned size. After this
  // check the value count is exactly mels × frames, which the row arithmetic in crop needs.
  if (dims.size() != 3 || dims[0] != 1 || dims[1] < 0 || dims[2] < 0 ||
      values->size() != static_cast<std::size_t>(dims[1] * dims[2])) {
    return std::unexpected(AsrError::model("features of shape " + bracketed_shape(dims)));
  }
  return Features{.values = std::vector<float>(values->begin(), values->end()), .mels = dims[1], .frames = dims[2]};
}

// crop: the first `frames` frames of every mel row.
void crop(Features& features, std::size_t frames) {
  // Rows lie end to end, so shortening them moves the start of each later row. Going from 3000 to
  // 1000 frames, row 2 is copied from offset 6000 to offset 2000. A request for as many frames as
  // there are, or more, changes nothing.
  const auto kept = static_cast<std::int64_t>(frames);
  if (kept >= features.frames) return;
  std::vector<float> cropped(static_cast<std::size_t>(features.mels) * frames);
  for (std::int64_t m = 0; m < features.mels; ++m) {
    std::copy_n(features.values.begin() + m * features.frames, kept,
                cropped.begin() + static_cast<std::ptrdiff_t>(m) * kept);
  }
  features.values = std::move(cropped);
  features.frames = kept;
}

// Puts a finished run back into the one-entry cache that whisper_encode_once empties. The samples
// are copied because they are the key the next call is compared with.
void store_encoded(Whisper& whisper, std::span<const float> samples, const EncoderOutput& output) {
  whisper.encoded = EncodedRun{
      .samples = std::vector<float>(samples.begin(), samples.end()), .on_device = output.on_device, .output = output};
}

// GPU memory is used only when the caller asks for it and the decoder itself is not on the CPU;
// otherwise the cache lives in CPU memory.
[[nodiscard]] AsrResult<MemoryDescription> cache_memory(const Whisper& whisper, bool on_device) {
  if (!on_device || std::holds_alternative<rt::Cpu>(whisper.decoder_on)) return MemoryDescription::cpu();
  return MemoryDescription::on(whisper.decoder_on);
}

std::string gpu_cache_line(const AsrError& error) {
  std::string line(kGpuCacheLine);
  line.replace(line.find("%s"), 2, error.display());
  return line;
}

}  // namespace

// Encodes a stretch, or returns the last run if samples and output location both match. It does
// not store its own result: the callers do that with store_encoded once they have finished
// decoding.
AsrResult<EncoderOutput> whisper_encode_once(Whisper& whisper, std::span<const float> samples, bool on_device) {
  // Only a CUDA encoder leaves its output on the device. With another accelerator the output goes
  // to CPU memory even when `on_device` is true, and the cache is compared on that actual
  // location.
  const bool device_out = on_device && std::holds_alternative<rt::Cuda>(whisper.accelerator);
  // The entry is taken out, not just read, so a hit also leaves the cache empty until
  // store_encoded refills it.
  std::optional<EncodedRun> cached = std::exchange(whisper.encoded, std::nullopt);
  if (cached && cached->on_device == device_out && same_samples(cached->samples, samples)) return cached->output;
  // On a miss the old output is let go before the new run asks for memory, so this cache does not
  // keep two encoder outputs at once.
  cached.reset();

  auto memory = TAVRO_TRY(device_out ? MemoryDescription::on(whisper.accelerator) : MemoryDescription::cpu());
  auto features = TAVRO_TRY(run_features(whisper, samples));
  auto binding = TAVRO_TRY(WhisperBinding::create(whisper.encoder));

  // Declared outside the block below because the binding works on a view of `positions`, which has
  // to last until the encoder has run.
  std::vector<float> positions;
  std::optional<rt::Tensor> positions_tensor;
  if (whisper.window) {
    // The table is flat, so its row count is size / width; the max keeps a width of 0 from
    // dividing by zero. feature_crop settles frames and positions together, and both inputs are
    // then cut to what it returns.
    const FeatureCrop cut =
        feature_crop(features.frames, window_frames(samples.size()),
                     whisper.window->positions.size() / std::max<std::uint64_t>(whisper.window->width, 1));
    crop(features, cut.frames);
    positions.assign(
        whisper.window->positions.begin(),
        whisper.window->positions.begin() + static_cast<std::ptrdiff_t>(cut.positions * whisper.window->width));
    const std::int64_t shape[] = {static_cast<std::int64_t>(cut.positions),
                                  static_cast<std::int64_t>(whisper.window->width)};
    auto tensor = rt::Tensor::view(std::span(positions), shape);
    if (!tensor) return std::unexpected(runtime_error(tensor.error()));
    positions_tensor = std::move(*tensor);
    if (auto ok = binding.bind_input("embed_positions.weight", *positions_tensor); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
  }
  const std::int64_t features_shape[] = {1, features.mels, features.frames};
  auto input = rt::Tensor::view(std::span(features.values), features_shape);
  if (!input) return std::unexpected(runtime_error(input.error()));
  TAVRO_TRY(binding.bind_input("input_features", *input));
  const auto& outputs = whisper.encoder.output_names();
  if (std::find(outputs.begin(), outputs.end(), "last_hidden_state") == outputs.end()) {
    return std::unexpected(AsrError::model("encoder has no last_hidden_state"));
  }
  TAVRO_TRY(binding.bind_output("last_hidden_state", memory));

  // Taken only after the features are computed and the inputs bound, then held to the end of the
  // function, so the run and the collection of its outputs happen in the same turn.
  rt::GpuTurn turn(whisper.accelerator);
  auto options = rt::shrinking_run_options(whisper.accelerator);
  if (!options) return std::unexpected(runtime_error(options.error()));
  TAVRO_TRY(binding.run(&*options));
  auto results = TAVRO_TRY(binding.outputs());
  // The tensor is moved into a shared pointer, so the caller's output and the entry kept by
  // store_encoded refer to the same data without copying it.
  for (NamedTensor& result : results) {
    if (result.name == "last_hidden_state") {
      return EncoderOutput{.value = std::make_shared<const rt::Tensor>(std::move(result.tensor)),
                           .on_device = device_out};
    }
  }
  return std::unexpected(AsrError::model("encoder has no last_hidden_state"));
}

// Encodes with one possible change of device. `cpu_encoder` holds the model folder while a move to
// the CPU is still open; once it is empty, errors go straight to the caller.
AsrResult<EncoderOutput> whisper_encode(Whisper& whisper, std::span<const float> samples, bool on_device) {
  auto first = whisper_encode_once(whisper, samples, on_device);
  if (first || !whisper.cpu_encoder) return first;
  log("Whisper's encoder failed on " + rt::accelerator_fmt(whisper.accelerator) + " (" + first.error().display() +
      "); it runs on the CPU from now on");
  // A moved-from optional still counts as set, so the reset is what makes the move happen once. It
  // comes before loading, so a CPU encoder that fails to load is not tried again either.
  const std::filesystem::path folder = std::move(*whisper.cpu_encoder);
  whisper.cpu_encoder.reset();
  const auto files = whisper_model_files(folder, rt::Cpu{});
  const bool uint8 = rt::lacks_vnni() && files.first == kWhisperEncoderInt8File;
  // Loaded before the fields below change: if this fails, the old session, window and accelerator
  // still belong together.
  auto encoder = TAVRO_TRY(whisper_load_encoder(rt::Cpu{}, folder / files.first, uint8));
  whisper.encoder = std::move(encoder.session);
  // Session and window must change as a pair. The window decides whether "embed_positions.weight"
  // is bound, and that has to agree with the inputs of the encoder just loaded.
  whisper.window = std::move(encoder.window);
  whisper.accelerator = rt::Cpu{};
  whisper.device_speed = whisper_speed(folder, rt::Cpu{});
  whisper.encoded.reset();
  return whisper_encode_once(whisper, samples, on_device);
}

// Prepares a decoder for a fresh start: the encoder's output and empty caches. A new binding is
// made for each decoding because whisper_decode rebinds the cache inputs as it goes.
AsrResult<WhisperBinding> whisper_bind_decoder(Whisper& whisper, const EncoderOutput& output) {
  auto binding = TAVRO_TRY(WhisperBinding::create(whisper.decoder));
  if (auto ok = binding.bind_input("encoder_hidden_states", *output.value); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  // A cache length of 0 means no earlier tokens, while the heads and their width keep the sizes
  // read from the decoder at load.
  const std::int64_t empty_shape[] = {1, static_cast<std::int64_t>(whisper.heads), 0,
                                      static_cast<std::int64_t>(whisper.head_dim)};
  for (const std::string& name : whisper.cache_inputs) {
    auto empty = rt::Tensor::allocate<float>(empty_shape);
    if (!empty) return std::unexpected(runtime_error(empty.error()));
    TAVRO_TRY(binding.bind_input(name, *empty));
  }
  return binding;
}

// Decodes one stretch, a second time without the prompt if the first result looks misled, and
// keeps count of how often the previous sentence did harm.
AsrResult<Decoding> whisper_decode_stretch(Whisper& whisper, std::span<const float> samples, bool cache_on_device) {
  auto output = TAVRO_TRY(whisper_encode(whisper, samples, cache_on_device));
  auto memory = TAVRO_TRY(cache_memory(whisper, cache_on_device));
  const std::size_t budget = token_budget(samples.size());
  std::optional<float> speech_end;
  // Worked out only when the encoder was really given less than the full window; otherwise the
  // decoder gets no speech end.
  if (whisper.window && window_frames(samples.size()) < kWhisperFrames) speech_end = speech_end_seconds(samples);

  // Both attempts use the same encoder output, but each gets its own binding, so the second does
  // not start from the caches of the first.
  const auto decode = [&](bool with_prompt) -> AsrResult<Decoding> {
    auto binding = TAVRO_TRY(whisper_bind_decoder(whisper, output));
    return whisper_decode(whisper, binding, memory, with_prompt, budget, speech_end);
  };
  auto result = decode(true);
  if (!result) {
    // Kept on failure too: a retry with the cache in CPU memory can then skip the encoder. After a
    // CUDA encoder the output's location differs, so that retry encodes anew.
    store_encoded(whisper, samples, output);
    return result;
  }
  const MisledVerdict verdict = misled_check(*result, whisper.hints, whisper.joins, whisper.context, whisper.prompt[1],
                                             whisper.rules.timestamp_begin);
  // The second result replaces the first even if it is an error; no further check is made on it.
  if (verdict.suspect) result = decode(false);
  store_encoded(whisper, samples, output);

  // The verdict enters the history only if there was a previous sentence in the language being
  // decoded. Other stretches say nothing about its effect.
  if (whisper.context && whisper.context->language == whisper.prompt[1] && !whisper.context->tokens.empty()) {
    whisper.misled = push_misled(whisper.misled, verdict.misled);
    // Set bits stand for misled windows, so a history of 0b0100101 has three and reaches the
    // limit, whatever lies between them.
    if (std::popcount(whisper.misled) >= 3) {
      log("the sentence said before led Whisper astray in 3 of the last 8 windows; recognizing without it for the "
          "rest of the run");
      whisper.context.reset();
      // Without this flag whisper_set_previous would set a new context for the next stretch.
      whisper.context_off = true;
    }
  }
  return result;
}

// Decodes one second of silence so that a decoder cache that does not work in GPU memory shows up
// before real speech. Only a failure with CPU memory is returned as an error.
AsrResult<void> whisper_warm_up(Whisper& whisper) {
  const std::vector<float> silence(kSampleRate, 0.0f);
  if (whisper.on_device) {
    auto on_device = whisper_decode_stretch(whisper, silence, true);
    if (on_device) return {};
    log(gpu_cache_line(on_device.error()));
    // Later calls read this field, so they go directly to CPU memory and do not repeat the failed
    // attempt.
    whisper.on_device = false;
  }
  auto decoded = whisper_decode_stretch(whisper, silence, false);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return {};
}

AsrResult<std::optional<LanguageGuess>> whisper_detect_language_once(Whisper& whisper, std::span<const float> samples,
                                                                     std::span<const std::string> allowed,
                                                                     bool on_device) {
  auto output = TAVRO_TRY(whisper_encode(whisper, samples, on_device));
  const auto detect = [&]() -> AsrResult<std::optional<LanguageGuess>> {
    // CPU memory is enough here: a single step is run, and its cache outputs are not fed to
    // another.
    auto memory = TAVRO_TRY(MemoryDescription::cpu());
    auto binding = TAVRO_TRY(whisper_bind_decoder(whisper, output));
    AsrResult<StepOutput> step;
    {
      rt::GpuTurn turn(whisper.decoder_on);
      // Only the start token is given, so the scores that come back are for the token after it,
      // the place of the language in the prompt.
      const std::uint64_t start[] = {whisper.prompt[0]};
      step = whisper_decoder_step(binding, start, false, whisper.decoder_outputs, memory, whisper.pieces.size());
    }
    if (!step) return std::unexpected(std::move(step.error()));
    return pick_language(step->logits, whisper.languages, allowed);
  };
  auto guess = detect();
  // Stored even if detection failed. Decoding the same samples next then reuses this encoder run,
  // provided the output location matches.
  store_encoded(whisper, samples, output);
  return guess;
}

AsrResult<std::optional<LanguageGuess>> whisper_detect_language(Whisper& whisper, std::span<const float> samples,
                                                                std::span<const std::string> allowed) {
  // Samples past the first window are ignored. A shorter stretch is used whole.
  const auto used = samples.first(std::min(samples.size(), kWhisperWindowSamples));
  // Neither case is an error: with no language tokens or no sound there is simply no guess, and
  // the encoder is not run.
  if (whisper.languages.empty() || is_silent(used)) return std::nullopt;
  if (whisper.on_device) {
    auto on_device = whisper_detect_language_once(whisper, used, allowed, true);
    if (on_device) return on_device;
    log(gpu_cache_line(on_device.error()));
    whisper.on_device = false;
  }
  return whisper_detect_language_once(whisper, used, allowed, false);
}

void whisper_set_previous(Whisper& whisper, std::string_view language, std::string_view text) {
  // Cleared first, so every early return below leaves no context instead of the one from an
  // earlier sentence.
  whisper.context.reset();
  if (!whisper.previous || whisper.context_off) return;
  const std::string base = language_base(language);
  const auto entry = std::find_if(whisper.languages.begin(), whisper.languages.end(),
                                  [&](const LanguageToken& l) { return l.code == base; });
  if (entry == whisper.languages.end()) return;
  const auto sentence = previous_sentence_text(text, base);
  if (!sentence) return;
  // Built from the pieces on first use and kept, so a model that is given no previous sentence
  // does not pay for it.
  if (!whisper.ranks) whisper.ranks = ranks_from_pieces(whisper.pieces);
  std::vector<std::uint64_t> tokens = bpe_encode(*sentence, *whisper.ranks);
  // The oldest tokens go and the end of the sentence stays: 5 tokens over the limit means the
  // first 5 are dropped.
  if (tokens.size() > kContextTokens)
    tokens.erase(tokens.begin(), tokens.end() - static_cast<std::ptrdiff_t>(kContextTokens));
  if (tokens.empty()) return;
  whisper.context = PromptContext{.language = entry->id, .tokens = std::move(tokens)};
}

// Changes only the language slot of the prompt, and only after both checks have passed, so a
// refused language leaves the prompt as it was. The context is not touched.
AsrResult<void> whisper_set_language(Whisper& whisper, std::string_view language) {
  const std::string base = language_base(language);
  const auto entry = std::find_if(whisper.languages.begin(), whisper.languages.end(),
                                  [&](const LanguageToken& l) { return l.code == base; });
  if (entry == whisper.languages.end()) {
    return std::unexpected(AsrError::model("the model does not transcribe " + std::string(language)));
  }
  // whisper_decoder_step casts ids to int64; a larger id would turn negative there.
  if (entry->id > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(AsrError::model("token id out of range"));
  }
  whisper.prompt[1] = entry->id;
  return {};
}

}  // namespace tavro::asr
