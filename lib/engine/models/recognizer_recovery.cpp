/*
 * Loads the recognizers of a session's language and brings them back after repeated failures.
 * Loading puts the main recognizer first, then a check recognizer if the configuration names one
 * for the language. Recovery counts failures in RecoveryState and, once a run is long enough,
 * swaps the contents of the caller's RecognizerSet in place, through the functions in
 * RecognizerReload. The caller must report successes too, since only a success or a reload resets
 * the count. Terms are carried from the old set to the new one on both paths.
 */
#include "engine/models/recognizer_recovery.h"

#include <utility>

#include "asr/language_fit.h"
#include "asr/loader.h"
#include "asr/parakeet/parakeet.h"
#include "asr/whisper/whisper.h"
#include "engine/models/placeholders.h"
#include "engine/notice.h"
#include "engine/shared_mic/lent.h"

namespace tavro::engine {
namespace {

// The failure that brings the count to this number is itself the one that reloads.
constexpr std::uint32_t kFailuresBeforeReload = 3;
// A replacement by the fallback configuration uses up one of these as well.
constexpr std::uint32_t kMostReloads = 2;

// A failed send is ignored, so a lost notice never stops a recovery.
void send(base::Sender<Event>& events, Notice notice) { (void)events.send(notice_event(std::move(notice))); }

// check_model: the check recognizer's kind and folder for a Parakeet session of `config`'s language.
std::optional<std::pair<asr::RecognizerKind, std::filesystem::path>> check_model(const SessionConfig& config) {
  if (effective_recognizer_kind(config) != asr::RecognizerKind::Parakeet) return std::nullopt;
  const std::string& heard = config.pack.source;
  if (heard == "en" && config.english_fallback_folder) {
    return std::make_pair(asr::RecognizerKind::Parakeet, *config.english_fallback_folder);
  }
  if (asr::is_spanish(heard) && config.spanish_fallback_folder) {
    return std::make_pair(asr::RecognizerKind::Whisper, *config.spanish_fallback_folder);
  }
  return std::nullopt;
}

// Main gets the terms before they are moved into the set; the other order would hand it an emptied
// vector.
void hand_terms(RecognizerSet& set, std::vector<std::string> terms) {
  if (set.main) set.main->set_terms(terms);
  set.terms = std::move(terms);
}

}  // namespace

// The outer optional and the inner result mean different things: empty says there is no 8-bit
// pair, while a held error says the pair exists but failed to load.
std::optional<asr::AsrResult<std::unique_ptr<asr::Recognizer>>> int8_parakeet_on_cpu(
    const std::filesystem::path& folder) {
  if (!asr::parakeet_has_int8(folder)) return std::nullopt;
  auto parakeet = TAVRO_TRY(asr::load_parakeet(folder, runtime::Cpu{}));
  return std::make_unique<asr::Parakeet>(std::move(parakeet));
}

Result<RecognizerSet> load_language_recognizers(const SessionConfig& config, const runtime::Accelerator& main,
                                                const std::optional<runtime::Accelerator>& check) {
  return load_language_recognizers_using(config, main, check, LanguageLoads{});
}

Result<RecognizerSet> load_language_recognizers_using(const SessionConfig& config, const runtime::Accelerator& main,
                                                      const std::optional<runtime::Accelerator>& check,
                                                      const LanguageLoads& loads) {
  const auto load = [&loads](asr::RecognizerKind kind, const std::filesystem::path& folder, std::string_view language,
                             const runtime::Accelerator& on) {
    return loads.load ? loads.load(kind, folder, language, on) : asr::load_recognizer(kind, folder, language, on);
  };
  const asr::RecognizerKind kind = effective_recognizer_kind(config);
  auto loaded = load(kind, config.recognizer_folder.path, config.pack.source, main);
  if (!loaded) return std::unexpected(asr::to_error(loaded.error()));
  RecognizerSet set;
  set.main = lend_whisper(config, std::move(*loaded));
  set.accelerator = main;
  if (check) {
    if (auto model = check_model(config)) {
      // The English check model keeps up on the CPU only in its 8-bit form.
      std::optional<asr::AsrResult<std::unique_ptr<asr::Recognizer>>> int8;
      // On a GPU, or for a Whisper check model, `int8` stays empty and the general loader below is
      // used.
      if (model->first == asr::RecognizerKind::Parakeet && !runtime::is_gpu(*check)) {
        int8 = loads.int8 ? loads.int8(model->second) : int8_parakeet_on_cpu(model->second);
      }
      // Only a missing 8-bit pair falls through to the general load. A pair that failed to load is
      // returned as an error, and the main recognizer already loaded is dropped with the set.
      auto second = int8 ? std::move(*int8) : load(model->first, model->second, config.pack.source, *check);
      if (!second) return std::unexpected(asr::to_error(second.error()));
      set.others.push_back(std::move(*second));
    }
  }
  return set;
}

std::unique_ptr<asr::Recognizer> lend_whisper(const SessionConfig& config, std::unique_ptr<asr::Recognizer> main) {
  if (!config.mic_share || effective_recognizer_kind(config) != asr::RecognizerKind::Whisper) return main;
  return lend_recognizer(config.mic_share, config.mic_share_mode, std::move(main));
}

// The pointer is borrowed from the set, so it must be fetched again after a recovery has replaced
// the set.
asr::Recognizer* check_recognizer(RecognizerSet& set, const SessionConfig& config) {
  if (set.others.empty() || !check_model(config)) return nullptr;
  return set.others.front().get();
}

void recognition_succeeded(RecoveryState& state) { state.failures = 0; }

Result<void> recover_recognizer_failure(RecoveryState& state, const Error& error, RecognizerSet& set,
                                        const SessionConfig& starting, base::Sender<Event>& events,
                                        const RecognizerReload& reload) {
  ++state.failures;
  if (state.failures == 1) {
    send(events, Notice::RecognitionSkipped{.error = error.message});
    return {};
  }
  if (state.failures < kFailuresBeforeReload) return {};
  // With nine failures in a row, the third and sixth reload and the ninth returns the error. The
  // count is not reset here, so a tenth would return it too.
  if (state.reloads >= kMostReloads) return std::unexpected(error);
  ++state.reloads;
  state.failures = 0;
  // The terms stay in the old set until a new one replaces it, so that a failed load loses none.
  std::vector<std::string> terms = set.terms;

  // Once a replacement is in force this branch is skipped, so a later reload takes the CPU path
  // with the replacement's configuration.
  if (!state.replacement && reload.fallback && reload.replan) {
    if (std::optional<SessionConfig> fallback = reload.fallback(starting)) {
      // The set lets go of its old recognizers before the replan loads new ones. If the replan
      // fails, the stopped recognizer stays in place.
      set.main = std::make_unique<StoppedRecognizer>();
      set.others.clear();
      send(events, Notice::RecognizerRetry{.error = error.message});
      RecognizerSet planned = TAVRO_TRY(reload.replan(*fallback));
      hand_terms(planned, std::move(terms));
      set = std::move(planned);
      // Recorded only after the replan succeeded, so `replacement` always names a configuration
      // that was loaded.
      state.replacement = std::move(*fallback);
      return {};
    }
  }

  if (!reload.load) return std::unexpected(error);
  const SessionConfig& config = state.replacement ? *state.replacement : starting;
  const runtime::Accelerator cpu = runtime::Cpu{};
  // A Whisper encoder reloaded on the CPU hears a shorter window, to keep up there.
  const bool window_before = asr::whisper_tls_flag();
  asr::set_whisper_tls_flag(true);
  auto loaded = reload.load(config, cpu, cpu);
  // Restored before the result is checked, so that a failed load also leaves the thread's flag as
  // it was.
  asr::set_whisper_tls_flag(window_before);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  hand_terms(*loaded, std::move(terms));
  set = std::move(*loaded);
  send(events, Notice::RecognitionReloaded{.error = error.message});
  send(events, Notice::RecognitionOn{.accelerator = runtime::accelerator_fmt(cpu)});
  const asr::DeviceSpeed speed = set.main ? set.main->speed() : asr::DeviceSpeed::RealTime;
  if (speed != asr::DeviceSpeed::RealTime) {
    // Real-time speed was ruled out above, so Limited sends false and any slower grade sends true.
    send(events, Notice::RecognitionSlow{.too_slow = speed != asr::DeviceSpeed::Limited});
  }
  return {};
}

void pass_previous_text(const SessionConfig& config, asr::Recognizer& main, std::string_view language,
                        std::string_view text) {
  if (config.mic_share_mode != MicShareMode::Lend) return;
  if (effective_recognizer_kind(config) != asr::RecognizerKind::Whisper) return;
  main.set_previous(language, text);
}

}  // namespace tavro::engine
