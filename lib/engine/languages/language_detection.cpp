/*
 * Turns the recognizer's guess for a stretch into the language, role and notice the session acts
 * on. A stretch passes the length gate, is detected, and then either matches an extra language or
 * is pushed into the vote kept in LanguageWatch, which later stretches read as the current
 * language. The role is computed from the final language, so each place that changes the language
 * recomputes it. Text checks run after recognition and correct stretches that had no confident
 * detection, remembering their last decision in the watch.
 */
#include "engine/languages/language_detection.h"

#include <utility>
#include <vector>

#include "engine/languages/language_codes.h"

namespace tavro::engine {
namespace {

// The float division keeps part seconds, which matters at the length gate: at a rate of 16000,
// 24000 samples give 1.5, where integer division would give 1.
float stretch_seconds(std::span<const float> samples) {
  return static_cast<float>(samples.size()) / static_cast<float>(asr::kSampleRate);
}

}  // namespace

std::optional<asr::LanguageDetection> detect_stretch_language(const LanguageWatch& watch, asr::Recognizer& recognizer,
                                                              std::span<const float> samples) {
  asr::AsrResult<std::optional<asr::LanguageGuess>> guess;
  if (watch.mode == kDetectionCandidates) {
    const std::vector<std::string> candidates = candidate_languages(watch);
    guess = recognizer.detect_language_among(samples, candidates);
  } else {
    guess = recognizer.detect_language(samples);
  }
  // There are two layers: the result may hold an error, and a good result may hold no guess. The
  // error test has to come first, because a result holding an error must not be dereferenced.
  if (!guess || !*guess) return std::nullopt;
  return asr::LanguageDetection{.tag = std::move((*guess)->code), .probability = (*guess)->probability};
}

HeardLanguage heard_language_vote(LanguageWatch& watch, asr::Recognizer& recognizer, std::span<const float> samples,
                                  std::optional<std::string_view> given) {
  HeardLanguage heard;
  std::optional<std::string> language;
  bool changed = false;
  const float seconds = stretch_seconds(samples);
  // A stretch exactly at the minimum passes. A shorter one never reaches the recognizer and leaves
  // the vote untouched.
  if (watch.vote && seconds >= watch.vote->minimum_seconds) {
    const std::optional<asr::LanguageDetection> detection = detect_stretch_language(watch, recognizer, samples);
    const std::optional<std::string> accepted = asr::language_vote_accept(*watch.vote, seconds, detection);
    std::optional<std::string_view> extra;
    // Extras are looked up before the push because pushing feeds the vote: repeated stretches in
    // an extra language would otherwise move the current language to it.
    if (accepted) extra = extra_language(*accepted, watch.pair, watch.extras);
    if (extra) {
      language = std::string(*extra);
      heard.confident = true;
    } else {
      // Rejected and missing detections are pushed too, since the outcome is what tells a weak
      // detection from none. When neither flag is set, `language` stays empty and the fallback
      // below applies.
      asr::VoteOutcome outcome = asr::language_vote_push(*watch.vote, seconds, detection);
      heard.weak = outcome.unsure;
      heard.confident = accepted.has_value();
      changed = heard.confident && outcome.changed;
      if (heard.confident || heard.weak) language = std::move(outcome.language);
    }
  }
  heard.language = language ? std::move(*language) : std::string(given ? *given : current_language(watch));
  // In candidate mode this also marks stretches too short to be detected, even when `given` named
  // their language.
  heard.unsure = watch.mode == kDetectionCandidates && !heard.confident;
  heard.role = language_role(watch, heard.language);

  // A vote change is handled first and also records an unserved language as reported, so the next
  // stretch in it does not send a second notice.
  if (changed) {
    if (heard.role == kRoleUnserved) {
      watch.other_heard = heard.language;
    } else {
      watch.other_heard.reset();
    }
    heard.notice = Notice{Notice::LanguageDetected{.language = watch.vote->current}};
  } else if (heard.role == kRoleUnserved) {
    if (watch.other_heard != heard.language) {
      watch.other_heard = heard.language;
      heard.notice = Notice{Notice::OtherLanguage{.language = heard.language}};
    }
  } else {
    // Hearing a served language ends the run, so the same unserved language is reported again if
    // it returns.
    watch.other_heard.reset();
  }
  return heard;
}

// Runs its own detection on each call, so using it as well as heard_language_vote on one stretch
// asks the recognizer twice. A weak detection is dropped here and `given` wins, whereas the vote's
// weak outcome overrides `given`.
std::string stretch_language(const LanguageWatch& watch, asr::Recognizer& recognizer, std::span<const float> samples,
                             std::optional<std::string_view> given) {
  const float seconds = stretch_seconds(samples);
  if (watch.vote && seconds >= watch.vote->minimum_seconds) {
    const auto detection = detect_stretch_language(watch, recognizer, samples);
    if (auto accepted = asr::language_vote_accept(*watch.vote, seconds, detection)) return std::move(*accepted);
  }
  return std::string(given ? *given : current_language(watch));
}

void recognizer_language_apply(LanguageWatch& watch, asr::Recognizer& recognizer, std::string_view tag) {
  if (!watch.vote) return;
  // Skipping A is right only before the first switch; afterwards the recognizer may be set to
  // another language and has to be told to return.
  if (!watch.switched && pair_side(tag, watch.pair) == kSideA) return;
  if (!recognizer.set_language(tag)) return;
  watch.switched = true;
  watch.applied = std::string(tag);
}

void language_watch_set_pair(LanguageWatch& watch, const LanguagePair& pair) {
  // Must be computed before the pair is overwritten. Comparing bases means that going from "en" to
  // "en-US" keeps the vote.
  const bool new_a = asr::language_base(pair.source) != asr::language_base(watch.pair.source);
  watch.pair = pair;
  if (new_a) {
    watch.text_checked.reset();
    if (watch.vote) {
      watch.vote = asr::language_vote_new(pair.source);
      // Stops recognizer_language_apply from skipping the new A, which the recognizer has not been
      // told about.
      watch.switched = true;
    }
  }
  watch.other_heard.reset();
}

std::optional<std::string> pair_spanish_side(const LanguageWatch& watch) {
  std::string a = asr::language_base(watch.pair.source);
  std::string b = asr::language_base(watch.pair.target);
  if (a == "en" && b != "en" && asr::is_spanish(b)) return b;
  if (b == "en" && a != "en" && asr::is_spanish(a)) return a;
  return std::nullopt;
}

std::uint8_t heard_language_check(LanguageWatch& watch, HeardLanguage& heard, std::string_view text) {
  if (watch.mode != kDetectionCandidates || heard.confident) return 0;
  const std::optional<std::string> spanish = pair_spanish_side(watch);
  if (!spanish) return 0;
  std::optional<std::string> decided;
  // Spanish is tried first, so it wins if a text would pass both tests.
  if (asr::reads_as_language(text, *spanish)) {
    decided = *spanish;
  } else if (asr::reads_as_english_instead(text, *spanish)) {
    decided = "en";
  }
  if (!decided) {
    // Only the language and role are borrowed from the earlier decision; `unsure` stays set
    // because this text proved nothing itself.
    if (watch.text_checked && asr::language_base(heard.language) == asr::language_base(current_language(watch))) {
      heard.language = *watch.text_checked;
      heard.role = language_role(watch, heard.language);
    }
    return 0;
  }
  // Copied before `decided` is moved from two lines below.
  watch.text_checked = *decided;
  heard.unsure = false;
  heard.language = std::move(*decided);
  heard.role = language_role(watch, heard.language);
  return 1;
}

std::string line_language_check(const LanguageWatch& watch, std::string_view language, std::string_view text) {
  // The current-language test comes before the text is read, unlike in heard_language_check: a
  // line recognized as "ko" stays "ko" here even when its text reads as Spanish.
  if (watch.mode == kDetectionCandidates &&
      asr::language_base(language) == asr::language_base(current_language(watch))) {
    if (const std::optional<std::string> spanish = pair_spanish_side(watch)) {
      if (asr::reads_as_language(text, *spanish)) return *spanish;
      if (asr::reads_as_english_instead(text, *spanish)) return "en";
      if (watch.text_checked) return *watch.text_checked;
    }
  }
  return std::string(language);
}

}  // namespace tavro::engine
