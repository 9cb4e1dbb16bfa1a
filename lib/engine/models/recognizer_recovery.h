// Reloading the session's recognizers while the session runs: the loader of a language's recognizers
// (main and check recognizer) and the policy that decides, each time recognition of a stretch fails, between
// skipping the stretch, reloading on the CPU and replacing the recognizer with a Whisper fallback.
//
// Failures are counted in a row: a successful recognition starts the count again (recognition_succeeded), so
// that scattered failures never end a session. The first failure of a run sends "recognition-skipped", the
// second is silent, the third reloads (or replaces), at most twice a session; after that the error goes back
// to the loop, which ends the session with it.
//
//   RecoveryState recovery;
//   RecognizerReload reload{.load = load_language_recognizers};  // no fallback configuration
//   if (!transcript) {
//     // A failure given up on ends the session with its error.
//     TAVRO_TRY(recover_recognizer_failure(recovery, asr::to_error(transcript.error()), set, config, events, reload));
//   } else {
//     recognition_succeeded(recovery);
//   }
//
// The listening thread owns the state; nothing here locks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "base/channel.h"
#include "base/error.h"
#include "engine/event.h"
#include "engine/services/recognizer_set.h"
#include "engine/session_config.h"
#include "runtime/accelerator.h"

namespace tavro::engine {

// RecognizerReload: how recognizers are loaded again; model loading supplies the parts it owns.
struct RecognizerReload {
  // load: load_language_recognizers: the set of `config`'s language with the main recognizer on `main` and
  // the check recognizer on `check` (none: no check recognizer). Fails with the load's error.
  std::function<Result<RecognizerSet>(const SessionConfig& config, const runtime::Accelerator& main,
                                      const std::optional<runtime::Accelerator>& check)>
      load;
  // fallback: the Whisper configuration that replaces a failing recognizer (a Nemotron session naming a
  // Whisper fallback); none: reload instead.
  std::function<std::optional<SessionConfig>(const SessionConfig& starting)> fallback;
  // replan: discards a kept recognizer and places and loads the set for `config`. Fails with its error.
  std::function<Result<RecognizerSet>(const SessionConfig& config)> replan;
};

// LanguageLoads: how load_language_recognizers loads; the defaults are the real ones.
struct LanguageLoads {
  // load: one recognizer on one accelerator. None: asr::load_recognizer.
  std::function<asr::AsrResult<std::unique_ptr<asr::Recognizer>>(asr::RecognizerKind, const std::filesystem::path&,
                                                                 std::string_view, const runtime::Accelerator&)>
      load;
  // int8: the English check model from its folder's 8-bit pair on the CPU; none when the folder has no such
  // pair. None: int8_parakeet_on_cpu.
  std::function<std::optional<asr::AsrResult<std::unique_ptr<asr::Recognizer>>>(const std::filesystem::path&)> int8;
};

// int8_parakeet_on_cpu: the Parakeet of `folder` loaded from its 8-bit pair on the CPU; none when the folder
// has no such pair (asr::parakeet_has_int8).
[[nodiscard]] std::optional<asr::AsrResult<std::unique_ptr<asr::Recognizer>>> int8_parakeet_on_cpu(
    const std::filesystem::path& folder);

// load_language_recognizers: the main recognizer of the configured kind (Whisper for CJK languages and
// Parakeet otherwise when unset) from the recognizer folder in the heard language, and, for Parakeet with a
// check accelerator, a check recognizer: the English check model (Parakeet) for exactly "en", the Spanish
// one (Whisper) for Spanish, placed first among the set's others. An English check model on the CPU loads
// from its 8-bit pair when the folder holds one. Fails with the first load that failed, as asr::to_error makes
// it (its display text). A Whisper main recognizer of a session on one microphone is lent (lend_whisper), so a
// set reloaded during the session is the one the other person's session borrows.
[[nodiscard]] Result<RecognizerSet> load_language_recognizers(const SessionConfig& config,
                                                              const runtime::Accelerator& main,
                                                              const std::optional<runtime::Accelerator>& check);

// load_language_recognizers_using: load_language_recognizers with `loads`.
[[nodiscard]] Result<RecognizerSet> load_language_recognizers_using(const SessionConfig& config,
                                                                    const runtime::Accelerator& main,
                                                                    const std::optional<runtime::Accelerator>& check,
                                                                    const LanguageLoads& loads);

// lend_whisper: a Whisper `main` of a session with a one-microphone share, lent through it (lend_recognizer,
// which lends only in its Lend mode); any other recognizer unchanged.
[[nodiscard]] std::unique_ptr<asr::Recognizer> lend_whisper(const SessionConfig& config,
                                                            std::unique_ptr<asr::Recognizer> main);

// check_recognizer: the set's check recognizer: the first of its others when `config` holds a check model
// for its Parakeet session's language ("en" exactly, or Spanish); null otherwise.
asr::Recognizer* check_recognizer(RecognizerSet& set, const SessionConfig& config);

// RecoveryState: the loop's record of failures, kept for the whole session.
struct RecoveryState {
  std::optional<SessionConfig> replacement;  // the configuration in force after a replacement
  std::uint32_t failures = 0;                // in a row since the last reload or success
  std::uint32_t reloads = 0;
};

// recognition_succeeded: a recognition went through: the run of failures is over.
void recognition_succeeded(RecoveryState& state);

// recover_recognizer_failure: one more failure, `error`. The first of a run sends notice
// RecognitionSkipped{error's message}, the second nothing; the third replaces the recognizer with the fallback
// configuration (notice RecognizerRetry{error}, "recognizer-replaced"), or else reloads on the CPU (notices
// RecognitionReloaded{error}, RecognitionOn{"CPU"}, and RecognitionSlow{too_slow} when the new main
// recognizer is not real-time), loading with the calling thread's Whisper CPU window on (asr::whisper_tls_flag)
// and its old value put back after. The set's terms go to the new main recognizer and into the new set; a
// failed load leaves them in the old one. Returns nothing when handled; `error` when two reloads were done
// already; the replan's or the reload's own error when that failed.
[[nodiscard]] Result<void> recover_recognizer_failure(RecoveryState& state, const Error& error, RecognizerSet& set,
                                                      const SessionConfig& starting, base::Sender<Event>& events,
                                                      const RecognizerReload& reload);

// pass_previous_text: gives the main recognizer the finished line as decoding context (set_previous), only
// when the session lends its microphone (MicShareMode::Lend) and the recognizer is Whisper (named, or left to
// the language for a CJK one).
void pass_previous_text(const SessionConfig& config, asr::Recognizer& main, std::string_view language,
                        std::string_view text);

}  // namespace tavro::engine
