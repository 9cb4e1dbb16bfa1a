/*
 * Decides from free GPU memory where recognition runs, whether its fallback loads, and whether a
 * configuration's models or a recognizer switch fit. place_recognition is plain arithmetic over
 * numbers its caller gathered, while model_memory_fit and recognizer_fits_gpu gather theirs
 * through MemoryQuestions. Amounts are compared in bytes and turned into megabytes only for
 * notices, answers and log text. Unknown free memory is not treated alike: placement stays on the
 * GPU without the fallback, memory_fit_for_need answers Short with known false, and a recognizer
 * switch counts as fitting.
 */
#include "engine/models/placement.h"

#include <mutex>
#include <system_error>

#include "asr/loader.h"
#include "engine/models/kept_slot.h"
#include "engine/session_config.h"
#include "engine/shared_whisper/whisper_slot.h"
#include "runtime/gpu_memory.h"
#include "translate/requests/shared_engine.h"

namespace tavro::engine {
namespace {

// Saturates, so huge needs stay huge instead of wrapping round to a small total that would seem to
// fit.
std::uint64_t sum(std::initializer_list<std::uint64_t> parts) {
  std::uint64_t total = 0;
  for (std::uint64_t part : parts) total = saturating_add(total, part);
  return total;
}

// A need of zero means there is no fallback model, so None wins over whatever the caller wanted.
FallbackPlan fallback_if(std::uint64_t need, FallbackPlan wanted) { return need == 0 ? FallbackPlan::None : wanted; }

std::uint64_t need_of(const MemoryQuestions& questions, asr::RecognizerKind kind, const std::filesystem::path& folder) {
  return questions.need ? questions.need(kind, folder) : asr::recognizer_memory_needed(kind, folder);
}

// The accelerator a configuration names; an absent one is DirectML without an index, as the runtime reads it.
runtime::Accelerator accelerator_of(const SessionConfig& config) {
  return config.accelerator.value_or(runtime::Accelerator{runtime::DirectMl{}});
}

}  // namespace

// Example in MB with recognition 1000, fallback 500, other side 800, translation 300 and a
// headroom of 600: from 3200 the fallback loads; from 2700 to 3199 it is left out for the other
// side; from 2400 to 2699 it loads; from 1600 to 2399 it is left out; below 1600 recognition goes
// to the CPU.
Placement place_recognition(const runtime::Accelerator& configured, std::optional<std::uint64_t> free,
                            const PlacementNeeds& needs) {
  Placement placed{.recognition = configured, .fallback_on = configured, .free = free};
  const std::uint64_t fb = needs.fallback;
  // Off the GPU no graphics memory is at stake, so the fallback loads on the same accelerator.
  if (!runtime::is_gpu(configured)) {
    placed.fallback = fallback_if(fb, FallbackPlan::Loads);
    return placed;
  }
  // Nothing can be measured, so recognition stays where it was configured and the optional model
  // is given up.
  if (!free) {
    placed.fallback = fallback_if(fb, FallbackPlan::LeftOut);
    return placed;
  }
  const std::uint64_t r = needs.recognition, o = needs.other_side, s = needs.translation;
  // True only when the fallback alone decides whether the other side still fits. With less memory
  // the other side would not fit even without the fallback, so leaving it out would gain nothing.
  // This test must come before the next one, which nearly the same amounts also pass.
  const bool other_side_squeezes_fallback =
      o > 0 && fb > 0 && *free >= sum({o, r, kHeadroomBytes, s}) && *free < sum({o, r, fb, kHeadroomBytes, s});
  if (other_side_squeezes_fallback) {
    placed.fallback = FallbackPlan::LeftOut;
  } else if (*free >= sum({r, fb, kHeadroomBytes, s})) {
    // The other side's need is not part of this sum.
    placed.fallback = fallback_if(fb, FallbackPlan::Loads);
  } else if (*free >= sum({r, kHeadroomBytes})) {
    placed.fallback = fallback_if(fb, FallbackPlan::LeftOut);
  } else {
    // The fallback moves to the CPU as well. The notice names recognition plus headroom as the
    // amount needed, the smallest that would have kept recognition on the GPU; on_cpu is filled in
    // this branch only.
    placed.recognition = runtime::Cpu{};
    placed.fallback_on = runtime::Cpu{};
    placed.fallback = fallback_if(fb, FallbackPlan::Loads);
    placed.on_cpu =
        Notice::RecognitionOnCpu{.free_mb = megabytes(*free), .needed_mb = megabytes(sum({r, kHeadroomBytes}))};
  }
  return placed;
}

// The megabytes after the recognition accelerator are the need as measured, also when recognition
// went to the CPU.
std::string placement_log_text(const Placement& placement, const PlacementNeeds& needs) {
  std::string free_text =
      placement.free ? std::to_string(megabytes(*placement.free)) + " MB free" : std::string("free memory unknown");
  std::string fallback_text;
  const std::string fb_mb = std::to_string(megabytes(needs.fallback));
  switch (placement.fallback) {
    case FallbackPlan::None: fallback_text = "no fallback"; break;
    case FallbackPlan::LeftOut: fallback_text = "the fallback left out (" + fb_mb + " MB)"; break;
    case FallbackPlan::Loads:
      fallback_text = "the fallback on " + runtime::accelerator_fmt(placement.fallback_on) + " (" + fb_mb + " MB)";
      break;
  }
  return "recognition on " + runtime::accelerator_fmt(placement.recognition) + " (" +
         std::to_string(megabytes(needs.recognition)) + " MB), " + free_text + "; " + fallback_text + ", " +
         std::to_string(megabytes(needs.other_side)) + " MB kept for the other side's check, " +
         std::to_string(megabytes(needs.translation)) + " MB for translation loading beside it";
}

// True when free memory lies between the two needs, each with headroom. With 2000 MB free, a
// headroom of 600, Whisper at 1500 and Nemotron at 800, the limits are 2100 and 1400, so it fits
// instead. Unknown memory gives false.
bool nemotron_fits_instead(const runtime::Accelerator& accelerator, std::optional<std::uint64_t> free,
                           std::uint64_t whisper_need, std::uint64_t nemotron_need) {
  if (!runtime::is_gpu(accelerator) || !free) return false;
  return *free < saturating_add(whisper_need, kHeadroomBytes) && *free >= saturating_add(nemotron_need, kHeadroomBytes);
}

// Separates a measured shortfall from one reported merely because free memory could not be read.
bool memory_known_short(const MemoryFit& fit) {
  const auto* shortfall = std::get_if<MemoryFit::Short>(&fit.answer);
  return shortfall != nullptr && shortfall->known;
}

// A need of zero fits even when free memory is unknown. Otherwise headroom is added: 100 MB with a
// headroom of 600 asks for 700, so 650 free is Short. When free memory is unknown, free_mb is 0
// and means nothing by itself.
MemoryFit memory_fit_for_need(std::optional<std::uint64_t> free, std::uint64_t need) {
  if (need == 0) return {MemoryFit::Fits{}};
  const std::uint64_t wanted = saturating_add(need, kHeadroomBytes);
  if (free && *free >= wanted) return {MemoryFit::Fits{}};
  return {MemoryFit::Short{
      .known = free.has_value(), .free_mb = free ? megabytes(*free) : 0, .needed_mb = megabytes(wanted)}};
}

std::optional<std::uint64_t> question_free_memory(const MemoryQuestions& questions,
                                                  const std::optional<runtime::Accelerator>& accelerator) {
  if (!questions.gpu) return std::nullopt;
  return runtime::gpu_free_memory(*questions.gpu, accelerator);
}

MemoryFit gpu_free_megabytes(const MemoryQuestions& questions, const std::optional<runtime::Accelerator>& accelerator,
                             std::uint64_t need) {
  // Answered first, so the GPU is not queried when nothing is needed.
  if (need == 0) return {MemoryFit::Fits{}};
  return memory_fit_for_need(question_free_memory(questions, accelerator), need);
}

RecognizerKey lent_whisper_key(const SessionConfig& config, const runtime::Accelerator& accelerator) {
  const ModelFolder& folder = config.recognizer_folder;
  // The source language and the folder's variant share the name field, for example "en/2", so a
  // change of either gives a different key.
  return RecognizerKey{
      .path = folder.path, .name = config.pack.source + "/" + std::to_string(folder.variant), .asked = accelerator};
}

bool kept_check_whisper_matches(const SessionConfig& config, const KeptSlot& kept,
                                const runtime::Accelerator& accelerator) {
  if (!config.mic_share || config.mic_share_mode != MicShareMode::Lend) return false;
  return kept.kept_has_matching(lent_whisper_key(config, accelerator));
}

namespace {

// A lent Whisper that already lives on the GPU takes no memory of its own.
bool lent_whisper_lives(const MemoryQuestions& questions, const SessionConfig& config,
                        const runtime::Accelerator& accelerator) {
  if (!config.mic_share || config.mic_share_mode != MicShareMode::Lend ||
      effective_recognizer_kind(config) != asr::RecognizerKind::Whisper) {
    return false;
  }
  // The same accelerator goes into both lookups below: a Whisper loaded for another one must not
  // count as present.
  const WhisperSettings settings{
      .model_path = config.recognizer_folder.path.string(), .language = config.pack.source, .accelerator = accelerator};
  // Either place will do: the slot shared with the other side, or the kept recognizers, where the
  // process-wide slot is used if the questions name none.
  return shared_whisper_ready(config.mic_share->whisper, settings) ||
         kept_check_whisper_matches(config, questions.kept ? *questions.kept : kept_slot(), accelerator);
}

}  // namespace

// Adds up only what still has to be loaded. Translation at 4000 MB and recognition at 1000 with a
// headroom of 600 need 5600 free; if the translation engine already runs, the need falls to 1600.
MemoryFit model_memory_fit(const MemoryQuestions& questions, const SessionConfig& config) {
  const runtime::Accelerator accelerator = accelerator_of(config);
  std::uint64_t translation = 0;
  // A running engine counts only when sharing is not private, since its memory is already missing
  // from the free amount. Without the engine_running hook the model counts as not loaded.
  const bool counted_as_loaded = config.engine_sharing != kPrivateEngine && questions.engine_running &&
                                 questions.engine_running(config.translation);
  if (!config.translation_off && config.translation.gpu_layers > 0 && !counted_as_loaded) {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(config.translation.model_path, ignored);
    // If the file size cannot be read, translation stays at 0 and the check goes on with
    // recognition alone.
    if (!ignored) translation = translation_need_of_file(size);
  }
  std::uint64_t recognition = 0;
  if (runtime::is_gpu(accelerator) && !lent_whisper_lives(questions, config, accelerator)) {
    recognition = need_of(questions, effective_recognizer_kind(config), config.recognizer_folder.path);
  }
  const std::uint64_t need = saturating_add(translation, recognition);
  if (need == 0) return {MemoryFit::Fits{}};
  return memory_fit_for_need(question_free_memory(questions, accelerator), need);
}

// Checks a switch as if the current recognizer were unloaded first. With 500 MB free, 1500 held by
// the current one, and a next one of 1200 plus 600 headroom, the room is 2000 against 1800, so it
// fits.
MemoryFit recognizer_fits_gpu(const MemoryQuestions& questions, const SessionConfig& current,
                              const SessionConfig& next) {
  const runtime::Accelerator current_on = accelerator_of(current);
  const runtime::Accelerator next_on = accelerator_of(next);
  const asr::RecognizerKind current_kind = effective_recognizer_kind(current);
  const asr::RecognizerKind next_kind = effective_recognizer_kind(next);
  const bool unchanged =
      current_kind == next_kind && current_on == next_on &&
      current.recognizer_folder.path.lexically_normal() == next.recognizer_folder.path.lexically_normal();
  if (unchanged || !runtime::is_gpu(next_on)) return {MemoryFit::Fits{}};
  // Memory comes back only when both run on the same accelerator; next_on is known to be a GPU
  // here.
  const std::uint64_t freed =
      current_on == next_on ? need_of(questions, current_kind, current.recognizer_folder.path) : 0;
  const std::optional<std::uint64_t> free = question_free_memory(questions, next_on);
  const std::uint64_t wanted =
      saturating_add(need_of(questions, next_kind, next.recognizer_folder.path), kHeadroomBytes);
  if (!free) return {MemoryFit::Fits{}};
  const std::uint64_t room = saturating_add(freed, *free);
  if (room < wanted) {
    // free_mb includes the memory the current recognizer would give back, so it can exceed what
    // the GPU reports as free.
    return {MemoryFit::Short{.known = true, .free_mb = megabytes(room), .needed_mb = megabytes(wanted)}};
  }
  return {MemoryFit::Fits{}};
}

// Differs from the recognition accelerator in one case: recognition runs off the GPU, for instance
// after place_recognition moved it to the CPU, while translation has layers on the configured GPU
// and no face-to-face share is on. An absent configured accelerator is not read as DirectML here.
runtime::Accelerator check_model_accelerator(const SessionConfig& config, const runtime::Accelerator& recognition) {
  if (runtime::is_gpu(recognition) || config.translation_off || config.translation.gpu_layers == 0) return recognition;
  const std::optional<runtime::Accelerator>& translation = config.accelerator;
  if (!translation || !runtime::is_gpu(*translation)) return recognition;
  if (face_to_face_share_on(config)) return recognition;
  return *translation;
}

bool face_to_face_share_on(const SessionConfig& config) {
  // share_on is read anew on each call, so two calls in one session may answer differently.
  return config.mic_share && config.mic_share_mode == MicShareMode::FaceToFace && config.mic_share->share_on.load();
}

bool face_to_face_beside_translation(const SessionConfig& config,
                                     const std::function<bool(const translate::EngineConfig&)>& runs_in_process) {
  if (!face_to_face_share_on(config)) return false;
  if (config.translation_off || config.translation.gpu_layers == 0) return false;
  // An empty function falls back to the translation library's own answer.
  return runs_in_process ? runs_in_process(config.translation) : translate::will_run_in_process(config.translation);
}

}  // namespace tavro::engine
