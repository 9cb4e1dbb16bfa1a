// The session loop's later steps: a finished piece of a closed stretch, and what the loop asks the parts that
// fill the steps in (the other side, the one-microphone share, the heard-language watch) before the piece
// becomes a line. The loop ("engine/listen/live_session_loop.h") calls them; the defaults stand for a session
// without those parts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "engine/languages/language_watch.h"
#include "engine/lines/line_output.h"
#include "engine/records/language_pair.h"
#include "engine/stretches/cut_points.h"

namespace tavro::engine {

struct ReverseCheck;  // "engine/other_side/reverse_check.h"
struct MicShare;      // "engine/mic_share.h"

// FinishedPiece: the recognized text of one piece of a closed stretch, ready to become a line.
struct FinishedPiece {
  std::string text;
  std::vector<std::string> unsure;  // the words the recognizer was unsure of (backchannel_line)
  std::vector<asr::TimedWord> words;
  std::vector<float> audio;
  std::uint64_t start = 0;           // sample position of its first sample
  Instant instant;                   // when its last sample was captured
  LanguagePair pair;                 // the direction it is translated in (the session's pair for its own language)
  std::uint8_t kind = kPairOwn;      // its pair kind (line_output.h)
  std::optional<std::string> named;  // the language Boost named, when the words are the cloud's
};

// held_line_of: the piece as a held line (its language the source of its pair), as send_held_line hands it on.
HeldLine held_line_of(FinishedPiece piece);

// LoopSteps: the loop's later steps, and what the other side and the heard-language watch tell the loop; the
// defaults stand for a session without them.
class LoopSteps {
 public:
  virtual ~LoopSteps() = default;

  // finish_line: hands on a piece whose text passed the loop's checks. Default: an empty text retracts (or
  // reports music); any other is sent as it is, with its unsure words, its kind and direction (send_held_line).
  virtual void finish_line(LineOutput& out, FinishedPiece piece);

  // shared_cut: the sample position at which the other side (or the recognizer lent by the one-microphone
  // share) would cut the open segment; the loop takes it only at a word boundary. Default: none.
  virtual std::optional<std::uint64_t> shared_cut(const CutStretch& segment);

  // other_side_cut: the other side's state for the CJK pause rule; the loop fills in `music` and
  // `words_unsure` itself. Default: no other side (never check-ready).
  virtual OtherSideCut other_side_cut();

  // other_side_turn: at the top of every turn, with the other side's check state once it has arrived (null
  // before and without one), and once more with `final` when the loop ends. Default: nothing.
  virtual void other_side_turn(LineOutput& out, ReverseCheck* state, bool final);

  // other_side_takes: whether the other side takes the open stretch for its own speech, asked each time the
  // running recognition would read it, unless music plays or the microphone is lent (`share`); the loop then
  // reads it not and shows no partial of it. Default: no other side.
  virtual bool other_side_takes(std::span<const float> samples, std::uint64_t start, bool music, MicShare* share);

  // other_side_early: the early recognition of the open stretch in a pause (its samples, words and text):
  // a line that will wait for the device check may start it now. Default: nothing.
  virtual void other_side_early(std::span<const float> samples, std::span<const asr::TimedWord> words,
                                std::string_view text, bool music, MicShare* share);

  // other_side_growing: the open stretch while it grows, each time the running recognition reads it, with the
  // detector's pauses. Default: nothing.
  virtual void other_side_growing(std::span<const float> samples, std::uint64_t start, const Pauses& pauses);

  // other_side_split: where a recognized piece of a closed stretch (`piece` with its words, `samples` its audio)
  // is cut in two because the other side began or stopped speaking at a pause inside it; the loop then hands
  // each part on by itself. Asked unless music plays or the microphone is lent (`share`). Default: never.
  virtual std::optional<std::uint64_t> other_side_split(const CutStretch& piece, std::span<const float> samples,
                                                        const Pauses& pauses, bool music, MicShare* share);

  // heard_language_vote: the language of a piece of a finished stretch, before it is recognized; the loop
  // sends its notice, switches the recognizer to it and gives the line its role and direction. Default: the
  // watch's vote (engine/languages/language_detection.h), the recognizer's own language for the piece unknown.
  virtual HeardLanguage heard_language_vote(LanguageWatch& watch, asr::Recognizer& recognizer,
                                            std::span<const float> samples);
};

}  // namespace tavro::engine
