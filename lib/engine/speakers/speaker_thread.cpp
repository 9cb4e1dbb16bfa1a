/*
 * Takes speaker requests off a channel in batches and turns audio into voice labels, then labels
 * into the speaker numbers that leave as updates. Each request passes through handle, which acts
 * at once except on a stretch: that is parked in pending_ until the batch is drained. The tracker
 * yields the labels and numbers_ maps them to numbers, so the two are dropped together when voices
 * go off. Both are used on the calling thread without a lock; the slot is shared and is written
 * under its mutex.
 */
#include "engine/speakers/speaker_thread.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/speakers/speaker_numbers.h"

namespace tavro::engine {
namespace {

// Inherits the call operators of several lambdas, so that std::visit picks one by the type of the
// message.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

float seconds_of(std::size_t samples) { return static_cast<float>(static_cast<double>(samples) / kSpeakerSampleRate); }

// One run of the thread: its settings, tracker and numbering.
class Run {
 public:
  // Keeps references to all three arguments, so they must outlive the run.
  Run(SpeakerThreadInputs& inputs, const VoiceTrackerOpen& open, base::Clock& clock)
      : inputs_(inputs),
        open_(open),
        clock_(clock),
        voices_(inputs.settings.voices),
        numbers_(!inputs.settings.expected_participants || *inputs.settings.expected_participants == 0) {}

  void run() {
    for (;;) {
      auto first = inputs_.requests.recv_until(base::deadline_after(clock_.now(), kSpeakerReceiveWait), clock_);
      if (!first) {
        if (first.error() == base::RecvError::Closed) return;
        // The flag is looked at only after a wait without a request, so queued work goes ahead of
        // a stop.
        if (flag_is_set(inputs_.stop)) return;
        continue;
      }
      pending_.reset();
      if (!handle(std::move(*first))) return;
      bool closed = false;
      for (;;) {
        auto next = inputs_.requests.try_recv();
        if (!next) {
          // Remembered instead of returning here, so that a stretch parked in this batch is still
          // matched before the thread ends.
          closed = next.error() == base::RecvError::Closed;
          break;
        }
        if (!handle(std::move(*next))) return;
      }
      if (pending_) {
        match_stretch(*pending_);
        pending_.reset();
      }
      if (closed) return;
    }
  }

 private:
  // handle: false when the thread must end (the update channel closed).
  bool handle(SpeakerRequest request) {
    return std::visit(Overload{
                          [&](SpeakerRequest::LineAudio& line) { return answer_line(line); },
                          [&](SpeakerRequest::StretchAudio& stretch) {
                            pending_ = std::move(stretch);
                            return true;
                          },
                          [&](SpeakerRequest::Consent& consent) {
                            set_voices(consent.voices);
                            return true;
                          },
                          [&](SpeakerRequest::Merge& merge) {
                            (void)numbers_.user_merge(merge.retired, merge.kept, tracker_.get());
                            return true;
                          },
                          [&](SpeakerRequest::SplitCheck& check) {
                            split_check(check);
                            return true;
                          },
                      },
                      request.message);
  }

  // tracker: the loaded tracker, loading it when voices are allowed; null without one (a failed load is
  // reported when `report` is set).
  VoiceTracker* tracker(bool report) {
    if (!voices_) return nullptr;
    if (!tracker_) {
      auto opened = open_(inputs_.settings.model, inputs_.settings.expected_participants);
      // A failed open leaves tracker_ null, so the next audio tries to load again.
      if (!opened) {
        if (report) report_failure(opened.error().message);
        return nullptr;
      }
      tracker_ = std::move(*opened);
    }
    return tracker_.get();
  }

  void report_failure(const std::string& text) {
    if (reported_) return;
    // set_voices leaves this set, so a tracker loaded again later cannot raise a second report.
    reported_ = true;
    if (inputs_.speakers_unavailable) inputs_.speakers_unavailable(text);
  }

  bool answer_line(const SpeakerRequest::LineAudio& line) {
    std::optional<VoiceLabel> voice;
    if (!line.samples.empty()) {
      if (auto* loaded = tracker(true)) {
        auto label = loaded->label(line.samples);
        if (label) {
          voice = *label;
        } else {
          report_failure(label.error().message);
        }
      }
    }
    // Passes tracker_.get() and not tracker(), so a line with empty audio does not load the model.
    auto update = numbers_.answer_line(line.line_id, voice, seconds_of(line.samples.size()), tracker_.get());
    return inputs_.updates.send(std::move(update)).has_value();
  }

  void match_stretch(const SpeakerRequest::StretchAudio& stretch) {
    auto* loaded = tracker(true);
    if (loaded == nullptr) return;
    auto matched = loaded->match(stretch.samples);
    if (!matched) {
      report_failure(matched.error().message);
      return;
    }
    if (!*matched) return;
    auto number = numbers_.shown_number(**matched);
    // A matched voice that has no number to show leaves the previous guess in the slot.
    if (!number || !inputs_.slot) return;
    std::lock_guard lock(inputs_.slot->mutex);
    inputs_.slot->current = *number;
    inputs_.slot->line_id = stretch.line_id;
  }

  void set_voices(bool on) {
    if (on) {
      voices_ = true;
      return;
    }
    voices_ = false;
    tracker_.reset();
    numbers_.clear();
    // Without this, a batch holding a stretch, consent off and consent on again would match audio
    // from before the switch.
    pending_.reset();
    if (inputs_.slot) {
      std::lock_guard lock(inputs_.slot->mutex);
      inputs_.slot->current.reset();
    }
  }

  void split_check(SpeakerRequest::SplitCheck& check) {
    // Moved into a local, so that returning early destroys the sender and the asker sees a closed
    // channel.
    base::Sender<bool> reply = std::move(check.reply);
    if (clock_.now() >= check.deadline) return;  // the asker no longer listens
    bool differ = false;
    if (!check.before.empty() && !check.after.empty()) {
      // A failed load is not reported here; reported_ stays unset, so a later line can still
      // report it.
      if (auto* loaded = tracker(false)) {
        auto answer = loaded->differ(check.before, check.after);
        differ = answer && *answer;
      }
    }
    (void)reply.send(differ);
  }

  SpeakerThreadInputs& inputs_;
  const VoiceTrackerOpen& open_;
  base::Clock& clock_;
  bool voices_;
  bool reported_ = false;
  std::unique_ptr<VoiceTracker> tracker_;
  SpeakerNumbers numbers_;
  std::optional<SpeakerRequest::StretchAudio> pending_;
};

}  // namespace

void SpeakerThread::speaker_thread_main(SpeakerThreadInputs inputs) {
  Run run(inputs, open_, clock_);
  run.run();
}

}  // namespace tavro::engine
