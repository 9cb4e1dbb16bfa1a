#include "engine/other_side/word_checks.h"

#include "engine/other_side/line_checks.h"
#include "engine/shared_mic/language_match.h"
#include "engine/shared_mic/lent_steps.h"
#include "engine/stretches/word_confidence.h"
#include "engine/stretches/word_doubt.h"

namespace tavro::engine {
namespace {

constexpr float kUnsureScore = -0.5f;

}  // namespace

bool check_ready(const ReverseCheck& state) {
  return state.runs_on == RunsOn::CpuInsteadOfGpu && !state.turns && state.pack_origin != PackOrigin::Found;
}

ReverseCheck* other_side_if_free(ReverseCheck* state, bool music, MicShare* share) {
  return state && other_side_may_run(music, share) ? state : nullptr;
}

ReverseCheck* check_state_if_ready(ReverseCheck* state, bool music, MicShare* share) {
  ReverseCheck* free = other_side_if_free(state, music, share);
  return free && check_ready(*free) ? free : nullptr;
}

DeviceWait boost_needs_check(ReverseCheck* state, bool music, MicShare* share, std::span<const asr::TimedWord> words,
                             std::string_view text, std::uint64_t samples) {
  ReverseCheck* ready = check_state_if_ready(state, music, share);
  return ready ? needs_device_check(*ready, CheckAnswer::no_check(), words, text, samples) : DeviceWait{};
}

bool english_too_few_words(const translate::LanguagePack* pack, std::optional<RunsOn> runs_on,
                           std::span<const asr::TimedWord> words, std::uint64_t samples) {
  if (!pack || runs_on != RunsOn::CpuInsteadOfGpu || pack->target != "en") return false;
  const float seconds = static_cast<float>(samples) / 16000.0f;
  return seconds >= 1.5f && static_cast<float>(letter_word_count(words)) < seconds;
}

CloudDoubt cloud_words_unsure(std::span<const asr::TimedWord> words, std::string_view language) {
  std::size_t scored = 0;
  std::size_t unsure = 0;
  for (const asr::TimedWord& word : words) {
    if (!word.confidence) continue;
    ++scored;
    if (*word.confidence < kUnsureScore) ++unsure;
  }
  if (scored > 2 && 3 * unsure >= scored) return {unsure, true};
  const WordDoubt counted = unsure_word_count(words, kUnsureScore);
  if (counted.words >= 3 && 3 * counted.unsure >= counted.words) return {unsure, true};
  return {unsure, heard_in_other_language(words, language)};
}

bool line_words_doubtful(std::span<const asr::TimedWord> words, std::string_view language, std::uint64_t samples) {
  if (samples < kCheckLeast) return false;
  return mostly_unsure(words, language) || heard_in_other_language(words, language);
}

void note_heard_language(HeardNote& note, const LanguageWatch& watch, std::string_view language) {
  if (note.language && same_base_language(*note.language, language)) return;
  note.role = language_role(watch, language);
  note.language = std::string(language);
}

}  // namespace tavro::engine
