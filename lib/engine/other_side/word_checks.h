// The session loop's small questions around the device check: may the other side run now, is its state
// ready to take a check now, does a Boost stretch need one, are a stretch's English words too few, are the cloud's
// words unsure, are a line's words doubtful, and the note of a language heard.
//
//   if (ReverseCheck* free = other_side_if_free(state, music, share)) probe_live(*free, growing);
//   if (ReverseCheck* ready = check_state_if_ready(state, music, share)) queue_for_check(...);
//   auto [unsure, doubtful] = cloud_words_unsure(words, "ko");
//
// The listening thread; the predicates only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asr/recognizer.h"
#include "engine/languages/language_watch.h"
#include "engine/mic_share.h"
#include "engine/other_side/line_checks.h"
#include "engine/other_side/reverse_check.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// check_ready: the state takes queued checks: a CPU standing in for a GPU, no turns, a listed pack.
bool check_ready(const ReverseCheck& state);

// other_side_if_free: the state when the other side may run now: no music plays and the microphone is not
// lent (other_side_may_run); else none.
ReverseCheck* other_side_if_free(ReverseCheck* state, bool music, MicShare* share);

// check_state_if_ready: other_side_if_free, and only when the state is check-ready.
ReverseCheck* check_state_if_ready(ReverseCheck* state, bool music, MicShare* share);

// boost_needs_check: with check_state_if_ready, whether the stretch's words make it wait for the device (and
// at which threshold): needs_device_check's answer; no wait without a ready state.
DeviceWait boost_needs_check(ReverseCheck* state, bool music, MicShare* share, std::span<const asr::TimedWord> words,
                             std::string_view text, std::uint64_t samples);

// english_too_few_words: only for a pack into "en" while the check model runs on a CPU standing in for a
// GPU (`runs_on` is where the session's check model runs; none: no check). A stretch of at least 1.5 s
// with fewer letter words than it lasts seconds.
bool english_too_few_words(const translate::LanguagePack* pack, std::optional<RunsOn> runs_on,
                           std::span<const asr::TimedWord> words, std::uint64_t samples);

// CloudDoubt: the pieces scored below -0.5 and whether the words are unsure.
struct CloudDoubt {
  std::size_t unsure = 0;
  bool doubtful = false;
  friend bool operator==(const CloudDoubt&, const CloudDoubt&) = default;
};

// cloud_words_unsure: more than two scored pieces of which a third lie below -0.5; else at least three words
// of which a third hold such a piece; else whether the text reads as another language than `language`.
CloudDoubt cloud_words_unsure(std::span<const asr::TimedWord> words, std::string_view language);

// line_words_doubtful: a line of at least 1 s whose words are mostly unsure in `language` or read as another
// language.
bool line_words_doubtful(std::span<const asr::TimedWord> words, std::string_view language, std::uint64_t samples);

// HeardNote: the language last heard and its role. (A line's heard mark comes from the loop's HeardLanguage,
// set for the line and consumed by send_line; this note keeps none of its own.)
struct HeardNote {
  std::optional<std::string> language;
  std::uint8_t role = kRoleA;
};

// note_heard_language: a language of another base than the note's replaces it, with its role in `watch`;
// the same base changes nothing.
void note_heard_language(HeardNote& note, const LanguageWatch& watch, std::string_view language);

}  // namespace tavro::engine
