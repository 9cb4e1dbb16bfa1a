/*
 * Settles whose words a cloud sentence keeps by setting a device transcription of the same audio
 * against them. The judging function makes the verdict and status without logging. The checking
 * function calls it, logs that outcome and returns the words alone.
 */
#include "engine/other_side/boost_check.h"

#include <string>
#include <utility>

#include "base/log.h"
#include "engine/other_side/check_queue.h"

namespace tavro::engine {

JudgedBoost boost_sentence_judge(ReverseCheck& state, std::string_view named, std::span<const float> samples,
                                 std::vector<asr::TimedWord> cloud_words) {
  if (state.runs_on != RunsOn::Gpu || state.pack_origin == PackOrigin::Found || state.turns) {
    return {CheckVerdict{.tag = CheckVerdict::kNoCheck}, std::move(cloud_words), "not checked"};
  }
  DeviceTranscript heard = device_transcript(state, named, samples);
  CheckResult result{CheckResult::NoLanguage{}};  // a failure judges as the device's pass failing
  // A transcript without usable words is still Heard, so "heard nothing" and "the pass failed"
  // stay separate verdicts.
  if (heard) result = CheckResult{CheckResult::Heard{.transcript = std::move(*heard), .language = std::string(named)}};
  JudgedSentence judged = sentence_judge(result, std::move(cloud_words));
  return {judged.verdict, std::move(judged.words), "checked on the GPU"};
}

std::vector<asr::TimedWord> boost_sentence_check(ReverseCheck& state, std::string_view named,
                                                 std::span<const float> samples,
                                                 std::vector<asr::TimedWord> cloud_words) {
  JudgedBoost judged = boost_sentence_judge(state, named, samples, std::move(cloud_words));
  base::log_line("tavro-engine", sentence_log_line(named, judged.status, judged.verdict));
  // Moved out last, after the log line has read the verdict and status.
  return std::move(judged.words);
}

}  // namespace tavro::engine
