#include "engine/other_side/line_checks.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "asr/language_fit.h"
#include "engine/other_side/fingerprint.h"
#include "engine/other_side/probes.h"
#include "engine/shared_mic/language_match.h"
#include "engine/stretches/word_confidence.h"
#include "engine/stretches/word_doubt.h"

namespace tavro::engine {
namespace {

constexpr float kEnglishLeast = 1.5f;

float seconds_of(std::uint64_t samples) { return static_cast<float>(samples) / 16000.0f; }

bool fits_extra_pack(const ReverseCheck& state, std::string_view text) {
  return std::any_of(state.extra_packs.begin(), state.extra_packs.end(),
                     [&](const translate::LanguagePack& pack) { return asr::text_fits_language(text, pack.source); });
}

bool other_side_off(const ReverseCheck& state) { return state.turns || state.pack_origin == PackOrigin::Found; }

bool is_other_side(const CheckAnswer& decision) { return decision.kind == CheckAnswer::Kind::OtherSide; }
bool is_undecided(const CheckAnswer& decision) { return decision.kind == CheckAnswer::Kind::NoCheck; }

// settle_from_reply: an undecided line whose audio a job is out on takes that job's answer, if it is in.
void settle_from_reply(ReverseCheck& state, CheckAnswer& decision, std::span<const float> samples) {
  if (!is_undecided(decision) || !state.pending) return;
  const AudioFingerprint fingerprint = audio_fingerprint(samples);
  if (state.pending->fingerprint != fingerprint) return;
  std::optional<CheckAnswer> reply = reverse_step(state, base::Duration::zero());
  if (state.last_result && state.last_result->fingerprint == fingerprint) {
    decision = last_result_use(state);
  } else if (reply) {
    decision = std::move(*reply);
  }
}

}  // namespace

DeviceWait needs_device_check(const ReverseCheck& state, const CheckAnswer& decision,
                              std::span<const asr::TimedWord> words, std::string_view text, std::uint64_t samples) {
  if (state.turns || state.pack_origin == PackOrigin::Found || is_other_side(decision) || samples < kCheckLeast) {
    return {};
  }
  if (state.runs_on != RunsOn::Cpu) {
    if (mostly_unsure_tokens(words) || mostly_unsure_words(words, -0.5f) || fits_extra_pack(state, text)) {
      return {true, kDoubtfulThreshold};
    }
  }
  if (is_undecided(decision)) {
    const float seconds = seconds_of(samples);
    if (nothing_heard(words, seconds)) return {true, kDoubtfulThreshold};
    if (device_check_strict(state, words, seconds)) return {true, kStrictThreshold};
  }
  return {};
}

bool device_check_strict(const ReverseCheck& state, std::span<const asr::TimedWord> words, float seconds) {
  if (tokens_unusable(words)) return true;
  if (state.runs_on == RunsOn::CpuInsteadOfGpu) return mostly_unsure_any(words);
  if (state.runs_on == RunsOn::Cpu && state.pack.target == "en") {
    return seconds >= kEnglishLeast && static_cast<float>(letter_word_count(words)) < seconds;
  }
  return false;
}

std::optional<std::string> line_other_side_language(ReverseCheck& state, CheckAnswer& decision,
                                                    std::span<const asr::TimedWord> words, std::string_view text,
                                                    std::span<const float> samples) {
  if (other_side_off(state) || is_other_side(decision)) return std::nullopt;
  settle_from_reply(state, decision, samples);
  if (is_other_side(decision)) return decision.language;

  const bool unsure = mostly_unsure_any(words);
  const float seconds = seconds_of(samples.size());
  if (state.runs_on != RunsOn::Cpu && (unsure || fits_extra_pack(state, text))) {
    return device_check_doubtful(state, samples);
  }
  if (state.pack_origin == PackOrigin::OwnPair && heard_in_other_language_strict(words, state.pack.target)) {
    return device_check_doubtful(state, samples);
  }
  if (state.runs_on == RunsOn::Cpu && unsure) {
    // The identification this thread ran on the same audio may already name the other side's language.
    const SyncGuess* sync = state.sync_result ? &*state.sync_result : nullptr;
    if (sync && sync->guess && sync->fingerprint == audio_fingerprint(samples)) {
      for (const std::string& language : other_side_languages(state)) {
        if (language_matches(*sync->guess, language, kDoubtfulThreshold)) return language;
      }
    }
    if (!is_undecided(decision)) return std::nullopt;
    if (device_check_strict(state, words, seconds)) return device_check_doubtful(state, samples);
    return std::nullopt;
  }
  if (!is_undecided(decision)) return std::nullopt;
  if (device_check_strict(state, words, seconds)) return device_words(state, samples);
  return std::nullopt;
}

bool foreign_check_needed(const ReverseCheck& state, std::span<const asr::TimedWord> words, std::uint64_t samples,
                          std::span<const std::string> languages) {
  const bool long_enough = samples >= kCheckLeast;
  if (mostly_unsure_any(words)) return !state.turns && state.runs_on != RunsOn::Cpu && long_enough;
  const bool off = state.turns || state.runs_on == RunsOn::Cpu;
  if (languages.empty() || off) return false;
  if (state.pack_origin == PackOrigin::Found && device_words_doubtful(words, languages.front(), samples)) {
    return long_enough;
  }
  return long_enough && heard_in_other_language_strict(words, languages.front());
}

bool foreign_language_judge(const ReverseCheck& state, const std::optional<asr::LanguageGuess>& guess,
                            std::span<const std::string> languages) {
  if (!guess || !(guess->probability >= kLanguageSure)) return false;
  const auto spoken = [&](const std::string& language) { return same_base_language(guess->code, language); };
  const std::vector<std::string> other_side = other_side_languages(state);
  return std::none_of(other_side.begin(), other_side.end(), spoken) &&
         std::none_of(languages.begin(), languages.end(), spoken);
}

bool foreign_language_check(ReverseCheck& state, std::span<const asr::TimedWord> words, std::span<const float> samples,
                            std::span<const std::string> languages) {
  if (!foreign_check_needed(state, words, samples.size(), languages)) return false;
  std::optional<asr::LanguageGuess> guess;
  const std::optional<SyncGuess> sync = std::exchange(state.sync_result, std::nullopt);
  if (sync && sync->fingerprint == audio_fingerprint(samples)) {
    guess = sync->guess;
  } else {
    if (state.pending) reverse_step(state, kWaitWithoutLimit);
    if (state.pending) return false;  // the session stops: the model did not come back
    const base::SteadyTime began = state.clock->now();
    auto detected = state.model->detect_language(samples);
    const base::Duration took = state.clock->now() - began;
    checks_pause_after(state, began, took);
    if (detected) guess = std::move(*detected);
  }
  return foreign_language_judge(state, guess, languages);
}

bool line_counts_for_heard(const ReverseCheck& state, std::span<const asr::TimedWord> words, std::string_view text,
                           std::uint64_t samples) {
  if (other_side_off(state) || samples < kCheckLeast || tokens_unusable(words) || mostly_unsure_any(words)) {
    return false;
  }
  return !fits_extra_pack(state, text);
}

bool line_fits_extra_japanese(const ReverseCheck& state, const CheckAnswer& decision, std::string_view text) {
  if (other_side_off(state) || is_other_side(decision)) return false;
  return std::any_of(state.extra_packs.begin(), state.extra_packs.end(),
                     [&](const translate::LanguagePack& pack) { return asr::text_fits_japanese(text, pack.source); });
}

}  // namespace tavro::engine
