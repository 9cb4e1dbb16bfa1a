// Cut points inside a long stretch: the rules the session loop tries, in its own order, to cut a stretch that
// is still being spoken into a finished line. Each takes the stretch (its start and length in samples at
// 16 kHz, and the words recognized so far) and answers whether there is a cut and at which sample position.
// Pauses come from the voice detector, through `Pauses`, so that the rules can be tried on scripted pauses.
//
//   Pauses pauses = detector_pauses(detector);
//   CutStretch stretch{.start = segment.start, .length = segment.samples.size(), .words = words};
//   Cut cut = cjk_pause_inside("ko", stretch, pauses);
//   cut = pause_cut_with_fallback(cut, streaming, stretch, pauses);
//
// A few rules weigh the other side's state (the second recognition of a shared conversation); they take it as a
// plain OtherSideCut, which the session fills from that state each time.
//
// Pure functions over their arguments; the listening thread calls them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asr/recognizer.h"
#include "vad/voice_detector.h"

namespace tavro::engine {

// Pauses: the quiet runs of the audio heard so far.
struct Pauses {
  // quiet_point: the middle of the newest quiet run of at least max(least, 1024) samples lying wholly inside
  // [from, to]; none when there is none.
  std::function<std::optional<std::uint64_t>(std::uint64_t from, std::uint64_t to, std::uint64_t least)> quiet_point;
  // longest: the middle of the longest quiet run of at least 1024 samples overlapping (from, to).
  std::function<std::optional<std::uint64_t>(std::uint64_t from, std::uint64_t to)> longest;
};

// detector_pauses: the pauses of `detector` (vad::pause_in_range, vad::longest_pause_between). The detector
// must outlive the answer.
Pauses detector_pauses(const vad::VoiceDetector& detector);

struct CutStretch {
  std::uint64_t start = 0;   // sample position of its first sample
  std::uint64_t length = 0;  // samples
  std::span<const asr::TimedWord> words;
};

struct Cut {
  bool found = false;
  std::uint64_t position = 0;
  std::size_t word_index = 0;  // sentence_cut_by_words only: the first word after the cut

  friend bool operator==(const Cut&, const Cut&) = default;
};

// is_cjk_code: the part of `code` before the first "-" or "_" is "ko", "zh", "ja" or "yue".
bool is_cjk_code(std::string_view code);

// cjk_pause_inside: for a CJK language and words with a letter or digit, the quiet point of at least 8,000
// samples inside [start + 24,000, end − 5,600], when it lies strictly inside the stretch. Otherwise no cut.
Cut cjk_pause_inside(std::string_view language, const CutStretch& stretch, const Pauses& pauses);

// pause_cut_with_fallback: `earlier` when found. Otherwise, only for a streaming recognizer and words with a
// letter or digit, in the window [start + 24,000, end − 5,600]: a quiet point of 8,000 samples; for stretches of
// at least 112,000 samples one of 3,200; else a word gap by time (strict form after , ; : 、 ， ： ； …, then
// lenient). No cut otherwise.
Cut pause_cut_with_fallback(Cut earlier, bool streaming, const CutStretch& stretch, const Pauses& pauses);

// cut_at_word_boundary: `candidate`, found only when it was found and a cut at its time separates a doubtful
// part of the stretch from a sound one (token_split_at, "engine/stretches/word_confidence.h"). The position stays.
Cut cut_at_word_boundary(Cut candidate, const CutStretch& stretch);

// pause_at_word_inside: `value` when the stretch lasts at least 48,000 samples and the quiet point of at least
// 6,400 samples (else of at least 3,200) inside [start + 24,000, end − 24,000] falls where token_split_at splits
// the words; else null.
// The loop passes the other side it may hand a part of the stretch to.
template <class T>
T* pause_at_word_inside(T* value, const CutStretch& stretch, const Pauses& pauses);

// OtherSideCut: the other side's state, as the CJK pause rule weighs it.
struct OtherSideCut {
  bool split_pending = false;  // the loop holds a split it has not handed on
  bool check_ready = false;    // the other side can check words now and has a default pack
  bool music = false;          // music is playing
  bool mic_lent = false;       // the one-microphone share's lent recognizer is alive
  bool words_unsure = false;   // the loop found the stretch's words unsure (mostly_unsure_any)
  std::string language;        // the other side's language
};

// cjk_pause_cut: `earlier` when found. Otherwise, only with no split pending, the other side check-ready,
// no music, the microphone not lent, the words unsure and the other side's language CJK: cjk_pause_inside in
// that language.
Cut cjk_pause_cut(Cut earlier, const OtherSideCut& side, const CutStretch& stretch, const Pauses& pauses);

// snap_cut_to_pause: without `snap`, `cut`. With it, the middle of the longest pause in
// [max(start, cut − 4,800), min(end, cut + 16,000)], clamped to [start + 1, end]; `cut` when there is none.
std::uint64_t snap_cut_to_pause(const CutStretch& stretch, std::uint64_t cut, bool snap, const Pauses& pauses);

// sentence_cut_by_words: a cut at `position` when the last word before it ends a sentence (。！？ at its end,
// or a separate ". ! ?" token; for a CJK language any word boundary): between the position and the next word's
// start, or 2,400 samples after the position when no word follows, never past the stretch end. No cut when
// the position is not inside (start, end], there are no words, or no word before it has a letter or digit.
Cut sentence_cut_by_words(const CutStretch& stretch, std::string_view language, std::uint64_t position);

// pause_at_word_split: the test behind pause_at_word_inside.
bool pause_at_word_split(const CutStretch& stretch, const Pauses& pauses);

template <class T>
T* pause_at_word_inside(T* value, const CutStretch& stretch, const Pauses& pauses) {
  return pause_at_word_split(stretch, pauses) ? value : nullptr;
}

}  // namespace tavro::engine
