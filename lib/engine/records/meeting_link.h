// MeetingLink: the tie between the meeting's session and a run of the user's own speech beside it. The
// application makes one and gives it to both configurations, each in its role; while a run that asked for it
// holds the own-speech role, the meeting's side can tell that the user's own lines are captioned apart.
//
//   config.meeting_link = state.meeting_link;
//   config.meeting_link_role = MeetingLinkRole::Meeting;   // the meeting's session
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavro::engine {

// MeetingLinkRole: the side a configuration holds the link on; None: it holds none.
enum class MeetingLinkRole : std::uint8_t { None = 0, Meeting = 1, OwnSpeech = 2 };

struct MeetingLink {
  // own_speech_runs: the own-speech runs that hold the link now.
  std::atomic<std::uint32_t> own_speech_runs{0};
};

// OwnSpeechHold: an own-speech run's hold on the link, from its start to its end.
class OwnSpeechHold {
 public:
  explicit OwnSpeechHold(std::shared_ptr<MeetingLink> link) : link_(std::move(link)) {
    if (link_) link_->own_speech_runs.fetch_add(1);
  }
  ~OwnSpeechHold() {
    if (link_) link_->own_speech_runs.fetch_sub(1);
  }
  OwnSpeechHold(const OwnSpeechHold&) = delete;
  OwnSpeechHold& operator=(const OwnSpeechHold&) = delete;

 private:
  std::shared_ptr<MeetingLink> link_;
};

}  // namespace tavro::engine
