// SpeakerLabels: the worker's record of the speakers thread's answers. The worker finishing a line waits a
// short, bounded time for that line's speaker number, collects the later relabels of earlier lines and the
// merged numbers for its "labelled" event, keeps the speakers' names, and holds back a possible
// self-introduction while its speaker has no number yet.
//
//   SpeakerLabels labels = speaker_labels_new(&updates, consent.voices, consent.names);
//   auto speaker = line.speaker ? line.speaker : speaker_label_wait(labels, line.line_id);   // <= 500 ms
//   speaker_names_offer(labels, line.line_id, speaker.has_value(), line.text);
//   SpeakerTake taken = speaker_names_take(labels, line.line_id);
//
// One worker thread owns the record; the update channel is its only link to the speakers thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/services/speakers.h"

namespace tavro::engine {

// kSpeakerAnswerWait: the longest wait for one line's speaker answer.
inline constexpr std::chrono::milliseconds kSpeakerAnswerWait{500};

struct SpeakerAnswer {
  bool known = false;
  std::uint32_t speaker = 0;
};

// SpeakerIntroduction: a held line that may name its speaker, released with the number it got.
struct SpeakerIntroduction {
  std::uint64_t line = 0;
  std::uint32_t speaker = 0;
  std::string text;

  friend bool operator==(const SpeakerIntroduction&, const SpeakerIntroduction&) = default;
};

struct SpeakerTake {
  std::vector<Event::LineSpeaker> relabels;  // ascending by line
  std::vector<SpeakerIntroduction> introductions;
};

struct SpeakerLabels {
  std::vector<std::pair<std::uint64_t, std::string>> queue;  // possible self-introductions, in arrival order
  std::vector<Event::Merge> merged;                          // in the order received, until taken
  std::vector<std::pair<std::uint32_t, std::string>> names;  // at most one entry per speaker
  std::set<std::uint32_t> asked;                             // the self-naming step skips these
  base::Receiver<SpeakerUpdate>* updates = nullptr;          // owned by the worker; null: no speakers thread
  std::map<std::uint64_t, SpeakerAnswer> answers;            // the current answer of lines not yet asked for
  std::map<std::uint64_t, std::uint32_t> relabels;           // not yet taken
  bool naming = false;                                       // both consents given
  base::Clock* clock = &base::system_clock();
};

// speaker_labels_new: an empty record reading `updates` (may be null), naming on when both consents are.
SpeakerLabels speaker_labels_new(base::Receiver<SpeakerUpdate>* updates, bool voices, bool names,
                                 base::Clock& clock = base::system_clock());

// speaker_update_apply: records one update: the line's answer, its relabels, and its merges (a retired
// speaker's name moves to the kept one when that has none, and the kept one then counts as asked).
void speaker_update_apply(SpeakerLabels& labels, const SpeakerUpdate& update);

// speaker_label_wait: the speaker number of `line`, waiting at most 500 ms for its answer (none at once
// without a speakers thread; none when the thread is gone or late). A relabel of the line wins over its
// answer. Answers of earlier lines are forgotten.
std::optional<std::uint32_t> speaker_label_wait(SpeakerLabels& labels, std::uint64_t line);

// speaker_names_offer: queues `text` as a possible self-introduction when the line's speaker is not known,
// a speakers thread runs, naming is on and the text matches the self-introduction pattern.
void speaker_names_offer(SpeakerLabels& labels, std::uint64_t line, bool known, std::string_view text);

// speaker_names_take: the relabels of lines before `key`, and the queued lines before `key` that got a
// relabel (the other ones before `key` are dropped). With no relabels, nothing and the queue stays.
SpeakerTake speaker_names_take(SpeakerLabels& labels, std::uint64_t key);

// speaker_names_set: the user's name for `speaker` (none clears it); the speaker counts as asked either way.
void speaker_names_set(SpeakerLabels& labels, std::uint32_t speaker, const std::optional<std::string>& name);

// speaker_display_name: the speaker's name, else "Speaker N".
std::string speaker_display_name(const SpeakerLabels& labels, std::uint32_t speaker);

// speaker_labels_consent: naming becomes voices and names; turning it off forgets the names, the asked set
// and the queue (answers, relabels and merges stay).
void speaker_labels_consent(SpeakerLabels& labels, bool voices, bool names);

}  // namespace tavro::engine
