// The speakers thread ("tavro-speakers"), which numbers the voices of a session: its settings, its two
// channels' messages, the current-speaker slot it shares with the session loop, and its body's interface.
// The body itself is SpeakerThread ("engine/speakers/speaker_thread.h").
//
//   // the session loop, for every finished line:
//   (void)speaker_requests.send(SpeakerRequest{SpeakerRequest::LineAudio{.line_id = id, .samples = audio}});
//   // the worker: exactly one SpeakerUpdate per LineAudio, in order
//   auto update = speaker_updates.recv_for(std::chrono::milliseconds(500));
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/records/speaker_settings.h"
#include "engine/shared_values.h"

namespace tavro::engine {

// SpeakerRequest: a message to the speakers thread.
struct SpeakerRequest {
  struct LineAudio {  // 0: a finished line; always answered
    std::uint64_t line_id = 0;
    std::uint64_t from = 0;  // the line's span in samples of the session's audio, for the record
    std::uint64_t to = 0;
    std::vector<float> samples;  // the line's audio, 16 kHz mono (empty while music plays): what is labelled
    friend bool operator==(const LineAudio&, const LineAudio&) = default;
  };
  struct StretchAudio {  // 1: the stretch being spoken so far, for the current-speaker guess
    std::uint64_t line_id = 0;
    std::vector<float> samples;
    friend bool operator==(const StretchAudio&, const StretchAudio&) = default;
  };
  struct Consent {  // 2
    bool voices = false;
    bool names = false;  // not used by the thread
    friend bool operator==(const Consent&, const Consent&) = default;
  };
  struct Merge {  // 3: speaker numbers; the retired one's lines show the kept one
    std::uint32_t retired = 0;
    std::uint32_t kept = 0;
    friend bool operator==(const Merge&, const Merge&) = default;
  };
  struct SplitCheck {  // 4: do the voices before and after a proposed cut differ? One bool on `reply`
    base::Sender<bool> reply;
    std::vector<float> before;
    std::vector<float> after;
    base::SteadyTime deadline;  // on the thread's clock; no answer once it is reached
    // The reply channels are not compared: two checks are equal when they ask the same.
    friend bool operator==(const SplitCheck& a, const SplitCheck& b) {
      return a.before == b.before && a.after == b.after && a.deadline == b.deadline;
    }
  };
  std::variant<LineAudio, StretchAudio, Consent, Merge, SplitCheck> message;

  friend bool operator==(const SpeakerRequest&, const SpeakerRequest&) = default;
};

// SpeakerUpdate: the speakers thread's answer for one finished line.
struct SpeakerUpdate {
  std::vector<Event::LineSpeaker> lines;  // earlier lines whose shown speaker changed, ascending by line
  std::vector<Event::Merge> merged;       // speaker numbers merged since the previous update, in order
  std::optional<std::uint32_t> current;   // this line's speaker (1-based, in order of appearance)
  std::uint64_t line_id = 0;              // the LineAudio answered

  friend bool operator==(const SpeakerUpdate&, const SpeakerUpdate&) = default;
};

// SpeakerSlot: the speaker heard in the stretch of a line, written by the speakers thread and read by the
// session loop; the guess counts for a partial only when `line_id` is the partial's line.
struct SpeakerSlot {
  std::mutex mutex;
  std::optional<std::uint32_t> current;  // guarded by mutex
  std::uint64_t line_id = 0;             // guarded by mutex: the line `current` was heard in
};

// speaker_label_lookup: the speaker stored in `slot` when it was heard in line `line_id`; none when the slot
// is empty or holds another line's speaker. Holds the slot's lock only for the comparison; changes nothing.
std::optional<std::uint32_t> speaker_label_lookup(SpeakerSlot& slot, std::uint64_t line_id);

// SpeakerThreadInputs: what "tavro-speakers" owns.
struct SpeakerThreadInputs {
  base::Sender<Event> events;
  SpeakerSettings settings;
  base::Receiver<SpeakerRequest> requests;
  base::Sender<SpeakerUpdate> updates;
  std::shared_ptr<SpeakerSlot> slot;
  SharedFlag stop;
  // speakers_unavailable: how the thread reports that it cannot tell speakers apart
  // (notice_speakers_unavailable).
  std::function<void(std::string_view reason)> speakers_unavailable;
};

// Speakers: the body of "tavro-speakers".
class Speakers {
 public:
  virtual ~Speakers() = default;

  // speaker_thread_main: runs until the stop flag is found raised after 200 ms without a request, every
  // sender of `requests` is gone, or `updates` is closed.
  virtual void speaker_thread_main(SpeakerThreadInputs inputs) = 0;
};

}  // namespace tavro::engine
