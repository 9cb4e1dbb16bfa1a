/*
 * Identifies the language of a stretch of audio and transcribes it in that language, in the way
 * the job's payload asks for. The payload's type picks the branch, and every transcription goes
 * through one helper that switches the model's language and restores it. Identification yields a
 * code from the caller's list, never the model's raw guess. Joined lines are tried as one stretch
 * first and fall back to a check per line. The model is borrowed by reference, and failures come
 * back as results.
 */
#include "engine/other_side/check_job.h"

#include <algorithm>

#include "engine/shared_mic/language_match.h"

namespace tavro::engine {
namespace {

// Three seconds at 16 kHz: 3 × 16000 samples.
constexpr std::size_t kLastSeconds = 48000;  // identify_twice looks at the last 3 s first

CheckResult single(asr::Recognizer& model, std::span<const float> samples, std::span<const std::string> languages,
                   std::string_view current, float threshold, std::optional<std::string>& found) {
  std::optional<asr::LanguageGuess> guess;
  const std::optional<std::string> language = identify_at(model, samples, languages, threshold, &guess);
  if (!language) return {CheckResult::NoLanguage{std::move(guess)}};
  // Set before transcribing, so a stretch whose transcription fails still reports the language it
  // was identified as.
  found = language;
  auto heard = transcribe_in(model, current, *language, samples);
  if (!heard) return {CheckResult::Failed{std::move(heard.error()), *language}};
  return {CheckResult::Heard{std::move(*heard), *language}};
}

std::span<const float> span_samples(std::span<const float> samples, const LineSpan& span) {
  // Both ends are clamped because subspan is undefined outside the samples. With 100000 samples,
  // the span 72000 to 136000 becomes 72000 to 100000; a span that starts past the end, or is
  // reversed, becomes empty.
  const std::uint64_t end = std::min<std::uint64_t>(span.second, samples.size());
  const std::uint64_t start = std::min(span.first, end);
  return samples.subspan(start, end - start);
}

}  // namespace

std::optional<std::string> identify_at(asr::Recognizer& model, std::span<const float> samples,
                                       std::span<const std::string> languages, float threshold,
                                       std::optional<asr::LanguageGuess>* guess) {
  auto detected = model.detect_language(samples);
  if (!detected || !*detected) return std::nullopt;
  // Stored before matching, so a caller can see a guess that was turned down for its score or its
  // language.
  if (guess) *guess = **detected;
  for (const std::string& language : languages) {
    // Returns the listed code, not the guess's: a guess of "ja-JP" matching the entry "ja" gives
    // "ja". List order decides when several entries match.
    if (language_matches(**detected, language, threshold)) return language;
  }
  return std::nullopt;
}

std::optional<std::string> identify_twice(asr::Recognizer& model, std::span<const float> samples,
                                          std::span<const std::string> languages, float threshold) {
  const std::size_t tail = std::min(samples.size(), kLastSeconds);
  auto last = first_matching_language(model, languages, threshold, samples.last(tail));
  // Up to 48000 samples the tail is the whole stretch, so a second detection would repeat the
  // first. Without a match in the tail, the whole stretch is not looked at.
  if (!last || samples.size() <= kLastSeconds) return last;
  auto whole = first_matching_language(model, languages, threshold, samples);
  // Also true when the whole stretch matches nothing, so that drops the tail's language just as a
  // different code does.
  if (whole != last) return std::nullopt;
  return last;
}

CheckJobRun check_job_run(asr::Recognizer& model, std::span<const float> samples,
                          std::span<const std::string> languages, const CheckPayload& payload) {
  CheckJobRun run;
  if (std::holds_alternative<CheckPayload::Plain>(payload.value)) {
    run.language = identify_twice(model, samples, languages);
  } else if (const auto* probe = std::get_if<CheckPayload::Probe>(&payload.value)) {
    run.language = identify_twice(model, samples, languages);
    if (run.language) {
      auto heard = transcribe_in(model, probe->current, *run.language, samples);
      if (heard) {
        run.results.push_back({CheckResult::Heard{std::move(*heard), *run.language}});
      } else {
        run.results.push_back({CheckResult::Failed{std::move(heard.error()), *run.language}});
      }
    } else {
      // Kept as the probe's result all the same: the final check of the same audio reuses "nothing heard".
      run.results.push_back({CheckResult::NoLanguage{}});
    }
  } else if (const auto* one = std::get_if<CheckPayload::Single>(&payload.value)) {
    run.results.push_back(single(model, samples, languages, one->current, one->threshold, run.language));
  } else if (const auto* joined = std::get_if<CheckPayload::Spans>(&payload.value)) {
    const float threshold = joined->threshold > 0.8f ? joined->threshold : 0.8f;  // a NaN threshold gives 0.8
    if (auto language = identify_at(model, samples, languages, threshold)) {
      auto heard = transcribe_in(model, joined->current, *language, samples);
      // A failed or wordless joined transcription sets nothing in `run` and falls through to the
      // check of each span.
      if (heard && !heard->words.empty()) {
        run.language = language;
        // The `joined` flag tells the reader that this single result stands for all the spans, so
        // results can't be paired with spans by index.
        run.results.push_back({CheckResult::Heard{std::move(*heard), *language, true}});
        return run;
      }
    }
    // Uses the caller's own threshold, without the 0.8 floor: a request of 0.5 needs 0.8 for the
    // joined stretch but 0.5 for a line alone.
    return check_each_span(model, samples, languages, joined->spans, joined->current, joined->threshold);
  } else if (const auto* named = std::get_if<CheckPayload::Named>(&payload.value)) {
    // Set before the transcription and not looked up in `languages`, so it is reported even when
    // the transcription fails.
    run.language = named->named;
    auto heard = transcribe_in(model, named->current, named->named, samples);
    if (heard) {
      run.results.push_back({CheckResult::Heard{std::move(*heard), named->named}});
    } else {
      run.results.push_back({CheckResult::Failed{std::move(heard.error()), named->named}});
    }
  }
  return run;
}

CheckJobRun check_each_span(asr::Recognizer& model, std::span<const float> samples,
                            std::span<const std::string> languages, std::span<const LineSpan> spans,
                            std::string_view current, float threshold) {
  CheckJobRun run;
  for (const LineSpan& span : spans) {
    std::optional<std::string> found;
    // Spans that match no language add a result too, which keeps results[i] paired with spans[i].
    run.results.push_back(single(model, span_samples(samples, span), languages, current, threshold, found));
    if (!run.language) run.language = std::move(found);
  }
  return run;
}

asr::AsrResult<asr::Transcript> transcribe_in(asr::Recognizer& model, std::string_view current,
                                              std::string_view language, std::span<const float> samples) {
  const bool switching = language != current;
  if (switching) {
    // On a failed switch nothing is transcribed, since the words would come from a model set to
    // another language.
    if (auto switched = model.set_language(language); !switched) return std::unexpected(std::move(switched.error()));
  }
  auto heard = model.transcribe(samples);
  // Runs before `heard` is looked at, so a failed transcription switches back too. Later spans
  // pass the same `current` and rely on the model being in it.
  if (switching) (void)model.set_language(current);  // the model was in `current` before; it switches back there
  return heard;
}

}  // namespace tavro::engine
