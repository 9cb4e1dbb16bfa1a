// Word doubt: the questions the session loop and the other side's check ask of a recognizer's word pieces
// beyond the counts of "engine/stretches/word_confidence.h": is the text mostly unsure in its language, are the
// device's words doubtful, is an English line too thin, was anything heard at all, does the text read as
// another language, and where an utterance may be cut or trimmed to its sure stretch.
//
// English here is the code "en" exactly: "en-US" is not English for these rules.
//
//   if (mostly_unsure(words, "en")) recognise_again();
//   if (auto cut = word_cut_point(words, seconds - 1, true, start, start + 24000)) cut_at(*cut);
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "engine/services/other_side.h"
#include "runtime/accelerator.h"

namespace tavro::engine {

// mostly_unsure: mostly unsure pieces or words at -0.5; for "en" also one or two words of which any, or
// at most two counted words of which a third, lie below -0.2. More than two words at -0.2 in English: false.
bool mostly_unsure(std::span<const asr::TimedWord> pieces, std::string_view language);

// device_words_doubtful: for "en", mostly unsure pieces, a third of the counted words below -0.2 (one word
// is enough), or too few words for `samples` (asr::too_few_words of the joined texts); for other languages,
// mostly unsure pieces or words at -0.5.
bool device_words_doubtful(std::span<const asr::TimedWord> pieces, std::string_view language, std::uint64_t samples);

// english_too_thin: on the CPU, for a pack whose target is "en", a line of at least 1.5 s with fewer words
// holding a letter or digit than it lasts seconds.
bool english_too_thin(const runtime::Accelerator& accelerator, const OtherSidePack& pack,
                      std::span<const asr::TimedWord> pieces, float seconds);

// nothing_heard: at least 3 s and no piece with a letter or digit (no pieces counts).
bool nothing_heard(std::span<const asr::TimedWord> pieces, float seconds);

// heard_in_other_language: for an expected language that is not Korean, Japanese or Chinese, whether the
// joined text reads as another language: more than half of its letter words hold a letter outside the Latin
// ranges, or it reads as one of "en", "ko", "es", "zh", "ja" other than the expected base language.
bool heard_in_other_language(std::span<const asr::TimedWord> pieces, std::string_view expected);

// heard_in_other_language_strict: as heard_in_other_language, but one letter outside the Latin ranges is
// enough, and reading as English instead of the expected language counts too.
bool heard_in_other_language_strict(std::span<const asr::TimedWord> pieces, std::string_view expected);

// letter_words: the words of `text` (split on Unicode white space) that hold a letter, in order.
std::vector<std::string> letter_words(std::string_view text);

// SureEdge: where the sure stretch of an utterance begins (or ends); `time` is meaningful when `found`.
struct SureEdge {
  bool found = false;
  float time = 0;
  friend bool operator==(const SureEdge&, const SureEdge&) = default;
};

// sure_stretch_edge: the first sure word (score >= -0.5) when it starts at least 1.62 s in and two thirds of
// the words from it on are sure (its start - 0.12 s); else the last sure word when it starts at least 1.9 s
// before the end of `audio_seconds` and two thirds of the words up to it are sure (its start + 0.4 s).
SureEdge sure_stretch_edge(std::span<const asr::TimedWord> pieces, float audio_seconds);

// word_cut_point: from the end of the pieces, the first word start at or before `latest` seconds (after a
// piece ending in , ; : … 、 ， ： ； when `punctuation`) whose cut sample - `first_sample` plus the middle
// of the two pieces' starts at 16 kHz - is at least `earliest`.
std::optional<std::uint64_t> word_cut_point(std::span<const asr::TimedWord> pieces, float latest, bool punctuation,
                                            std::uint64_t first_sample, std::uint64_t earliest);

}  // namespace tavro::engine
