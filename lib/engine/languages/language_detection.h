// Spoken-language detection on the listening thread: the recognizer names the language of each long enough
// stretch, the watch's vote decides when the spoken language has really changed ("language-detected"),
// speech in a language without a pack is reported once ("other-language"), the recognizer is switched to the
// stretch's language, and in an English-Spanish pair finished lines are checked against each language's
// function words.
//
//   HeardLanguage heard = heard_language_vote(watch, recognizer, samples, std::nullopt);
//   if (heard.notice) send(*std::exchange(heard.notice, std::nullopt));
//   recognizer_language_apply(watch, recognizer, heard.language);
//   ... recognize, then per finished line:
//   if (heard_language_check(watch, heard, text) == 1) speaker_language_note(memory, speaker, heard.language);
//
// Errors of the recognizer's detection count as no detection and errors of its switch change nothing; neither
// is logged. The listening thread only; the recognizer is the session's own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asr/language_fit.h"
#include "asr/recognizer.h"
#include "engine/languages/language_watch.h"

namespace tavro::engine {

// detect_stretch_language: with candidate detection the recognizer chooses among candidate_languages
// (detect_language_among), otherwise freely (detect_language); none on an error or without an answer.
std::optional<asr::LanguageDetection> detect_stretch_language(const LanguageWatch& watch, asr::Recognizer& recognizer,
                                                              std::span<const float> samples);

// heard_language_vote: the language of one stretch. With a vote and a stretch at least its minimum long, the
// detection is offered to the vote: an accepted extra language is taken without entering the vote; any other
// detection is pushed, and an accepted or weak one gives the stretch its language. Otherwise the stretch
// takes `given`, else the current language. The notice is "language-detected" with the vote's new language
// when the vote changed, "other-language" the first time a language of kRoleUnserved is heard in a row.
HeardLanguage heard_language_vote(LanguageWatch& watch, asr::Recognizer& recognizer, std::span<const float> samples,
                                  std::optional<std::string_view> given);

// stretch_language: the language to recognize a stretch in, reading the vote without feeding it: an accepted
// detection of a long enough stretch, else `given`, else the current language (A without a vote).
std::string stretch_language(const LanguageWatch& watch, asr::Recognizer& recognizer, std::span<const float> samples,
                             std::optional<std::string_view> given);

// recognizer_language_apply: with a vote, switches the recognizer to `tag` (set_language) unless it was
// never switched and `tag` is A; success sets `switched` and `applied`, an error changes nothing.
void recognizer_language_apply(LanguageWatch& watch, asr::Recognizer& recognizer, std::string_view tag);

// language_watch_set_pair: the session's pair changed. A new A forgets the checked language and, with a vote,
// starts a fresh vote for it and has the recognizer told explicitly; `other_heard` is always forgotten.
void language_watch_set_pair(LanguageWatch& watch, const LanguagePair& pair);

// pair_spanish_side: the base of the pair's Spanish language when the other one is English; none otherwise.
std::optional<std::string> pair_spanish_side(const LanguageWatch& watch);

// heard_language_check: with candidate detection, no confident detection and a Spanish side: a text that reads
// as Spanish makes the line Spanish, one that reads as English instead makes it "en" (1: decided, stored in
// `text_checked`, `unsure` cleared, role recomputed). Undecided, a line in the current language takes
// `text_checked` when it holds one (0). 0 in every other case, the line unchanged.
std::uint8_t heard_language_check(LanguageWatch& watch, HeardLanguage& heard, std::string_view text);

// line_language_check: the same decision for a line recognized in `language` that has no HeardLanguage; the
// watch is not changed.
std::string line_language_check(const LanguageWatch& watch, std::string_view language, std::string_view text);

}  // namespace tavro::engine
