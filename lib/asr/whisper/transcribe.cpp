// Whisper's answers to transcribe, set_terms and clear, and its description.
#include <algorithm>

#include "asr/whisper/segments.h"
#include "asr/whisper/stretch.h"
#include "asr/whisper/whisper.h"
#include "base/log.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

std::string optional_id(const std::optional<std::uint64_t>& id) { return id ? std::to_string(*id) : "none"; }

// Writes ids as "[1, 2]", and an empty list as "[]".
std::string id_list(std::span<const std::uint64_t> ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i > 0 ? ", " : "") + std::to_string(ids[i]);
  return text + "]";
}

std::string speed_name(DeviceSpeed speed) {
  switch (speed) {
    case DeviceSpeed::RealTime: return "RealTime";
    case DeviceSpeed::Limited: return "Limited";
    case DeviceSpeed::TooSlow: return "TooSlow";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown";
}

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

AsrResult<Transcript> whisper_transcribe(Whisper& whisper, std::span<const float> samples) {
  Transcript transcript;
  // The sum and the step count run across all windows, so a window weighs as much as it has steps:
  // -10 over 20 steps and -30 over 30 steps give -40 / 50 = -0.8, not the -0.75 that averaging the
  // two window means would give.
  float log_prob_sum = 0;
  std::uint64_t steps = 0;
  // `index` advances in the loop header, so a silent window skipped by `continue` still counts and
  // later words keep their true times. The third window starts at 60 s whatever came before it.
  for (std::size_t start = 0, index = 0; start < samples.size(); start += kWhisperWindowSamples, ++index) {
    // The last window may be shorter: 70 s of samples give windows of 30, 30 and 10 s.
    const auto window = samples.subspan(start, std::min(kWhisperWindowSamples, samples.size() - start));
    if (is_silent(window)) continue;
    AsrResult<Decoding> decoding;
    // A default-constructed result already counts as a success, so a separate flag has to say
    // whether a decode took place.
    bool decoded = false;
    if (whisper.on_device) {
      decoding = whisper_decode_stretch(whisper, window, true);
      decoded = decoding.has_value();
      if (!decoded) {
        base::log_line("tavro-asr", "Whisper cannot keep its decoder cache in GPU memory (" +
                                        decoding.error().display() +
                                        "); using CPU memory from now on, which is slower");
        // Later windows and later calls go straight to CPU memory; whisper_clear does not set this
        // back.
        whisper.on_device = false;
      }
    }
    // Runs for the same window after a failure on the device, so that window's words are not lost.
    if (!decoded) decoding = whisper_decode_stretch(whisper, window, false);
    if (!decoding) return std::unexpected(std::move(decoding.error()));
    log_prob_sum += decoding->log_prob_sum;
    steps += decoding->steps;
    // The real length of this window in seconds, which is below 30 for a short last one.
    const float length = static_cast<float>(window.size()) / static_cast<float>(kSampleRate);
    const float offset = static_cast<float>(index) * 30.0f;
    window_words(decoding->tokens, whisper.pieces, whisper.rules.timestamp_begin, length, offset, transcript.words);
  }
  // When every window was silent, `steps` is zero, but then there are no words either and the
  // division is not reached.
  if (!transcript.words.empty()) transcript.mean_log_prob = log_prob_sum / static_cast<float>(steps);
  return transcript;
}

void whisper_set_terms(Whisper& whisper, std::span<const std::string> terms) {
  // Cleared before any early return, so a call replaces the earlier hints, and a list that is
  // empty or blank leaves none.
  whisper.hints.clear();
  whisper.joins.clear();
  if (!whisper.previous) return;
  const bool any = std::any_of(terms.begin(), terms.end(),
                               [](const std::string& term) { return !base::trim_white_space(term).empty(); });
  if (!any) return;
  // Built at the first need and then kept, also by whisper_clear: the ranks come from `pieces`
  // alone and do not change with the terms.
  if (!whisper.ranks) whisper.ranks = ranks_from_pieces(whisper.pieces);
  Hints hints = pack_hints(terms, *whisper.ranks);
  // `joins` holds positions within `hints`, so both must come from the same packing.
  whisper.hints = std::move(hints.tokens);
  whisper.joins = std::move(hints.joins);
}

// Forgets what came from earlier speech and terms, but keeps the prompt with its language, the
// ranks and the choice of cache memory.
void whisper_clear(Whisper& whisper) {
  whisper.encoded.reset();
  whisper.hints.clear();
  whisper.joins.clear();
  whisper.context.reset();
  // The history and the switch are reset together: old misled windows must not count against the
  // next context, and while `context_off` stays set no previous sentence would be kept.
  whisper.misled = 0;
  whisper.context_off = false;
}

// Sessions appear as a fixed word, and samples, hints and context as counts, so neither the user's
// terms nor the previous sentence can be read from the text.
std::string Whisper::describe() const {
  std::string text = "Whisper { speed: " + speed_name(device_speed);
  text += ", encoded: " + (encoded ? std::to_string(encoded->samples.size()) + " samples" : std::string("none"));
  text += ", preprocessor: session, encoder: session";
  text +=
      ", window: " + (window ? std::to_string(window->positions.size() / std::max<std::uint64_t>(window->width, 1)) +
                                   " rows of " + std::to_string(window->width)
                             : std::string("none"));
  text += ", decoder: session, pieces: " + std::to_string(pieces.size()) + " entries";
  text += ", prompt: " + id_list(prompt) + ", previous: " + optional_id(previous);
  text += ", hints: " + std::to_string(hints.size()) + " tokens, joins: " + std::to_string(joins.size());
  text += ", context: " +
          (context ? std::to_string(context->tokens.size()) + " tokens in " + std::to_string(context->language)
                   : std::string("none"));
  text += ", misled: " + std::to_string(misled) + ", context_off: " + flag(context_off);
  text += ", ranks: " + (ranks ? std::to_string(ranks->size()) + " entries" : std::string("none"));
  text += ", languages: " + std::to_string(languages.size());
  text += ", rules: Rules { end: " + std::to_string(rules.end) +
          ", no_timestamps: " + std::to_string(rules.no_timestamps) +
          ", timestamp_begin: " + std::to_string(rules.timestamp_begin) +
          ", max_initial_timestamp: " + std::to_string(rules.max_initial_timestamp) +
          ", suppress: " + id_list(rules.suppress) + ", begin_suppress: " + id_list(rules.begin_suppress) + " }";
  text += ", cache_inputs: " + std::to_string(cache_inputs.size()) +
          ", decoder_outputs: " + std::to_string(decoder_outputs.size());
  text += ", accelerator: " + runtime::accelerator_fmt(accelerator) +
          ", decoder_on: " + runtime::accelerator_fmt(decoder_on);
  text += ", cpu_encoder: " + (cpu_encoder ? cpu_encoder->string() : std::string("none"));
  text += ", on_device: " + flag(on_device) + ", heads: " + std::to_string(heads) +
          ", head_dim: " + std::to_string(head_dim) + " }";
  return text;
}

AsrResult<Transcript> Whisper::transcribe(std::span<const float> samples) { return whisper_transcribe(*this, samples); }

AsrResult<void> Whisper::warm_up() { return whisper_warm_up(*this); }

AsrResult<std::optional<LanguageGuess>> Whisper::detect_language(std::span<const float> samples) {
  // The empty list of codes stands for every language of the model.
  return whisper_detect_language(*this, samples, {});
}

AsrResult<std::optional<LanguageGuess>> Whisper::detect_language_among(std::span<const float> samples,
                                                                       std::span<const std::string> codes) {
  return whisper_detect_language(*this, samples, codes);
}

AsrResult<void> Whisper::set_language(std::string_view language) { return whisper_set_language(*this, language); }

void Whisper::set_terms(std::span<const std::string> terms) { whisper_set_terms(*this, terms); }

void Whisper::set_previous(std::string_view language, std::string_view previous_text) {
  whisper_set_previous(*this, language, previous_text);
}

void Whisper::clear() { whisper_clear(*this); }

}  // namespace tavro::asr
