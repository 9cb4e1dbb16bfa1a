// The speakers thread's numbering: turns the tracker's voice labels into the speaker numbers the application
// shows. Numbers start only once two voices qualify (3.0 s of speech over at least two lines of 0.6 s or
// more), at first in the order of the voices' first lines; a voice that has not qualified yet is shown with
// the number of the most alike numbered voice (an alias). With an expected participant count every voice is
// numbered as soon as numbering starts.
//
//   SpeakerNumbers numbers(/*by_qualification=*/true);
//   SpeakerUpdate update = numbers.answer_line(line_id, voice, seconds, tracker.get());
//   numbers.user_merge(2, 1, tracker.get());   // nothing is sent now; the next answer carries it
//
// Pure bookkeeping over the VoiceTracker's answers; one thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/services/speakers.h"
#include "engine/speakers/voice_tracker.h"

namespace tavro::engine {

inline constexpr float kLongUtteranceSeconds = 0.6f;
inline constexpr float kQualifyingSeconds = 3.0f;
inline constexpr std::uint32_t kQualifyingLongUtterances = 2;
inline constexpr std::size_t kQualifyingVoicesToStart = 2;

// VoiceTally: a voice's speech counted before it has a number.
struct VoiceTally {
  std::uint64_t first_line = 0;
  float seconds = 0.0f;
  std::uint32_t long_utterances = 0;
};

// qualifies: at least 3.0 s and at least two lines of 0.6 s or more.
bool qualifies(const VoiceTally& tally);

// speaker_tally_pick: (first line, voice) of each voice in `tallies` that qualifies, in voice order.
std::vector<std::pair<std::uint64_t, VoiceLabel>> speaker_tally_pick(const std::map<VoiceLabel, VoiceTally>& tallies);

// LabelledLine: a line whose audio received a voice label.
struct LabelledLine {
  std::optional<std::uint32_t> number;  // last reported for the line
  std::uint64_t line = 0;
  VoiceLabel voice = 0;
};

class SpeakerNumbers {
 public:
  // by_qualification: true when no participant count is expected.
  explicit SpeakerNumbers(bool by_qualification) : by_qualification_(by_qualification) {}

  // answer_line: the answer to a finished line whose audio got `voice` (none: no voice) and lasted `seconds`.
  // `tracker` (null when none is loaded) gives its merge list and the nearest voices.
  SpeakerUpdate answer_line(std::uint64_t line, std::optional<VoiceLabel> voice, float seconds, VoiceTracker* tracker);

  // user_merge: merges the voice holding number `retired` into the one holding `kept`. False (with the
  // error-stream line) when either number has no voice; true and no change for equal numbers.
  bool user_merge(std::uint32_t retired, std::uint32_t kept, VoiceTracker* tracker);

  // apply_merge: the voice `retired` becomes `kept` everywhere (lines, tallies, numbers, aliases).
  void apply_merge(VoiceLabel retired, VoiceLabel kept);

  // shown_number: the number a voice is shown with: its own, else its alias's; none before either exists.
  std::optional<std::uint32_t> shown_number(VoiceLabel voice) const;

  // clear: back to the start (no lines, numbers or aliases; last number 0; not started), keeping the mode.
  void clear();

  bool started() const { return started_; }
  const std::vector<LabelledLine>& labelled() const { return labelled_; }

 private:
  void take_tracker_merges(VoiceTracker* tracker);
  void count_line(VoiceLabel voice, std::uint64_t line, float seconds);
  std::uint32_t give_number(VoiceLabel voice);
  std::vector<Event::LineSpeaker> relabel_listing();
  void alias_pass(VoiceTracker* tracker);
  void catch_up_numbering();

  bool by_qualification_;
  std::vector<LabelledLine> labelled_;
  std::vector<Event::Merge> pending_merged_;
  std::map<VoiceLabel, VoiceTally> tallies_;
  std::map<VoiceLabel, VoiceLabel> aliases_;
  std::map<VoiceLabel, std::uint32_t> numbers_;
  std::uint32_t last_number_ = 0;
  bool started_ = false;
  bool dirty_ = false;
};

// fold_pairs: (line, number) pairs into an answer: its own line sets `current`, a line already listed takes
// the new number, any other joins `lines`; `lines` ends sorted by line, then number.
void fold_pairs(SpeakerUpdate& answer, const std::vector<Event::LineSpeaker>& pairs);

}  // namespace tavro::engine
