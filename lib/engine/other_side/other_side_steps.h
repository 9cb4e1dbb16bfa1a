// The session loop's steps for a session with the other side's check: each finished line is first dropped
// when its text is a phrase recognizers make up (line_drop_check, sharper while music plays) or when it is in
// a language neither side speaks, then either waits in the check queue (where the check runs on its thread)
// or is asked about now; a line the device hears in the other side's language goes out as the other side's
// line, in the device's words and the other side's pair; a line the final check leaves undecided that starts
// where the other side's last line ended is settled by the device (pending_line_resolve); one that needs the
// device check starts it from its early reading in the pause (check_hold), its final version reusing the job. The
// queue's lines come out by their job's id at the top of each turn, and all of them when the loop ends; a line that
// goes out as it stood is sent with send_held_line.
//
// A line sure enough to tell its language is noted as heard (note_heard_language; a line in romaji that fits
// an extra pack's Japanese counts as Japanese); when that is one of the other side's languages, the line and
// the lines withheld before it go to the device (take_newest_lines, release_cloud_lines). A line of at least
// 1 s with unsure words that the device left undecided is withheld (at most three: the oldest goes out as it
// stood when a fourth comes); withheld lines go out as they stood before the next line the session sends,
// through the device before the other side's next line, and as they stood when the loop ends. None waits more
// than 60 s: at the top of a turn the lines withheld longer go to the device (as they stood over music).
//
//   auto steps = std::make_shared<OtherSideSteps>(config.pack);   // the session's pair
//   options.steps = steps;
//   std::unique_ptr<OtherSideSteps> own = other_side_steps_of(config);   // with the session's packs
//
// Until the check state arrives (or when it never does), a line heard in the other side's language is taken in
// the other side's pack (other_side_pack_for).
//
// The listening thread; the state belongs to the loop (ReverseHold), the queue to these steps.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/clock.h"
#include "engine/face_to_face/turn_probe.h"
#include "engine/lines/loop_steps.h"
#include "engine/other_side/check_steps.h"
#include "engine/other_side/records.h"
#include "engine/other_side/reverse_check.h"
#include "engine/other_side/withheld_lines.h"
#include "engine/other_side/word_checks.h"
#include "engine/records/language_pair.h"
#include "engine/session_config.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

inline constexpr std::chrono::seconds kWithheldLongest{60};

class OtherSideSteps : public LoopSteps {
 public:
  explicit OtherSideSteps(LanguagePair session, std::optional<OtherSidePack> pack = std::nullopt,
                          std::vector<translate::LanguagePack> session_packs = {})
      : session_(std::move(session)), pack_(std::move(pack)), session_packs_(std::move(session_packs)) {}

  // finish_line: as above; without a state the default, in the other side's pack for a line heard in its
  // language. A line in Boost's words is a Boost sentence
  // (finish_boost_sentence): judged now, queued for the check, or sent as Boost heard it.
  void finish_line(LineOutput& out, FinishedPiece piece) override;
  // shared_cut: a turn found while the stretch grew, else the end of the other side's last line, while it lies
  // inside the segment.
  std::optional<std::uint64_t> shared_cut(const CutStretch& segment) override;
  // other_side_cut: whether the state is check-ready, and the other side's language.
  OtherSideCut other_side_cut() override;
  // other_side_turn: takes the state, hands on the queued lines whose checks are done and the withheld lines
  // that have waited more than 60 s. The final turn first sends Command::ExtendFinish when lines still wait
  // for their check.
  void other_side_turn(LineOutput& out, ReverseCheck* state, bool final) override;
  // heard_language_vote: the default vote; the watch is kept for the notes of heard languages.
  HeardLanguage heard_language_vote(LanguageWatch& watch, asr::Recognizer& recognizer,
                                    std::span<const float> samples) override;
  // other_side_takes: the live probe's answer (probe_live, keyed by the stretch's start) when the other side
  // is free (other_side_if_free).
  bool other_side_takes(std::span<const float> samples, std::uint64_t start, bool music, MicShare* share) override;
  // other_side_early: a line that needs the device check, with the state check-ready, is queued early and
  // held (check_hold); its final version reuses the job when its audio did not change.
  void other_side_early(std::span<const float> samples, std::span<const asr::TimedWord> words, std::string_view text,
                        bool music, MicShare* share) override;
  // other_side_growing: looks for a turn to the other side inside the growing stretch (reverse_turn_probe),
  // which shared_cut then offers, and sends a live probe whose answer the line's final check reuses.
  void other_side_growing(std::span<const float> samples, std::uint64_t start, const Pauses& pauses) override;

  // other_side_split: for a piece of at least 3 s whose words a pause splits into a doubtful and a sound part
  // (pause_at_word_inside), the other side's turn step over the piece (reverse_turn_step): the pause where
  // it confirms a change to or from the other side's language.
  std::optional<std::uint64_t> other_side_split(const CutStretch& piece, std::span<const float> samples,
                                                const Pauses& pauses, bool music, MicShare* share) override;

  // waiting: the lines in the check queue.
  std::size_t waiting() const { return queue_.size(); }
  // withheld: the lines withheld.
  std::size_t withheld() const { return held_.size(); }
  // heard: the language last noted as heard.
  const HeardNote& heard() const { return note_; }

 private:
  void send(LineOutput& out, FinishedPiece piece) { LoopSteps::finish_line(out, std::move(piece)); }
  // sender: `send` as the check steps' finish, for the lines they hand back.
  LineFinish sender() {
    return [this](LineOutput& line_out, FinishedPiece line) { send(line_out, std::move(line)); };
  }
  // send_other_side: the line as the other side's in `language`, in the device's words.
  void send_other_side(LineOutput& out, const std::string& language, FinishedPiece piece);
  // dropped_as_made_up: the text is one recognizers make up (line_drop_check), by the pack of the line's
  // language.
  bool dropped_as_made_up(const ReverseCheck& state, const LineOutput& out, const FinishedPiece& piece) const;
  // note_heard: notes the line's language (or an extra pack's Japanese it fits) as heard; the noted language.
  std::optional<std::string> note_heard(const ReverseCheck& state, const CheckAnswer& decision,
                                        const FinishedPiece& piece);
  // withhold: keeps the line back; false for a line under 1 s.
  bool withhold(LineOutput& out, FinishedPiece& piece);
  // release_withheld: the withheld lines, through the device with `state`, else as they stood.
  void release_withheld(LineOutput& out, ReverseCheck* state);
  // release_overdue: the withheld lines that have waited more than kWithheldLongest, oldest first.
  void release_overdue(LineOutput& out);

  // in_other_side_pack: a line heard in the other side's language takes the pack that serves it.
  void in_other_side_pack(FinishedPiece& piece) const;

  LanguagePair session_;
  std::optional<OtherSidePack> pack_;                   // the pack the other side's lines take; none: as heard
  std::vector<translate::LanguagePack> session_packs_;  // the packs of the session's further languages
  ReverseCheck* state_ = nullptr;
  CheckLines queue_;
  std::vector<TurnProbe> turn_probes_;
  std::vector<TurnProbe> split_probes_;  // the closed pieces' pauses, apart from the growing stretch's
  std::optional<std::uint64_t> turn_cut_;
  LanguageWatch* watch_ = nullptr;  // the loop's, set by the vote before each piece
  HeardNote note_;
  WithheldLines withheld_;                // the withheld lines' audio, oldest first
  std::deque<HeldLine> held_;             // the same lines, as they would go out
  std::deque<base::SteadyTime> held_at_;  // and when each was withheld
};

// other_side_steps_of: the steps of a session with the other side's check: its pair, its other side's pack and
// the built-in packs from its further languages into its own.
std::unique_ptr<OtherSideSteps> other_side_steps_of(const SessionConfig& config);

}  // namespace tavro::engine
