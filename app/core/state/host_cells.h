// HostCells: the cells of the engine slot that every installed host shares with the application. Each cell
// is reference-counted and has its own lock (or is an atomic), so reading one never waits on another; the
// host fills them as its session runs and the commands read them.
//
//   HostCells cells = host_cells_new(warm);
//   cells.status->replace(nlohmann::json{{"kind", "state"}, {"state", "loading"}});
//   store_flag(cells.paused, true);
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records/guarded.h"
#include "core/state/ask_link.h"
#include "engine/controls.h"
#include "engine/models/live_warm_share.h"
#include "engine/records/language_pair.h"
#include "engine/shared_values.h"
#include "speech/speech_output.h"
#include "speech/voice_rotation.h"

namespace tavro::app::core {

// SharedCell: a lock-guarded value shared by reference count.
template <class T>
using SharedCell = std::shared_ptr<Guarded<T>>;

template <class T>
SharedCell<T> shared_cell(T initial = T{}) {
  return std::make_shared<Guarded<T>>(std::move(initial));
}

// SharedCount: an unsigned 64-bit counter shared by reference count.
using SharedCount = std::shared_ptr<std::atomic<std::uint64_t>>;

// CountHold: one raise of a shared count, lowered again when the hold goes (also when its owner unwinds).
class CountHold {
 public:
  explicit CountHold(SharedCount count) : count_(std::move(count)) { count_->fetch_add(1); }
  ~CountHold() { count_->fetch_sub(1); }
  CountHold(const CountHold&) = delete;
  CountHold& operator=(const CountHold&) = delete;

 private:
  SharedCount count_;
};

struct HostCells {
  // status: the last state object the host reported (at least "kind" "state" and "state"); empty from the
  // install of a host until it reports.
  SharedCell<std::optional<nlohmann::json>> status;
  // controls: the control handle of the running live session.
  SharedCell<std::optional<engine::Controls>> controls;
  // The running speech queue's parts: its counters, its voice per speaker, the queue itself.
  SharedCell<std::shared_ptr<speech::SpeechCounters>> whisper_speech;
  SharedCell<std::shared_ptr<speech::VoiceRotation>> voice_rotation;
  SharedCell<std::shared_ptr<speech::SpeechOutput>> speech_output;
  // extra_pairs: the language pairs that listeners of the sharing servers asked for.
  SharedCell<std::vector<engine::LanguagePair>> extra_pairs;
  SharedCell<AskLink> ask_link;
  // pending_restarts: the background restarts under way.
  SharedCount pending_restarts;
  // restarts_asked: how many background restarts were asked for. They run one at a time (restart_turn), and one
  // that a later restart overtook starts nothing: two quick changes end in a session of the later settings.
  SharedCount restarts_asked;
  std::shared_ptr<std::mutex> restart_turn;
  engine::SharedFlag paused;          // the user paused listening
  engine::SharedFlag connected_hold;  // joined to another computer's phones: the local session stays paused
  engine::SharedFlag stop_asked;      // the user asked to end; a background restart then starts nothing
  engine::SharedFlag read_aloud_on;   // translations are read into the earphones
  // The meeting outlives a session: its start time (milliseconds since 1970, 0 unset) and the id the next
  // line takes, so that a restarted session goes on with the same meeting.
  SharedCount start_ms;
  SharedCount next_line_id;
  // notes_finishing: the ended sessions still making their final notes (a host's finishing phase, up to the
  // end of its run). A rehearsal counts them as a live session. Read without a lock.
  SharedCount notes_finishing;
  // warm: the warm-up share, whose prepared models a session takes over.
  std::shared_ptr<engine::LiveWarmShare> warm;
};

// host_cells_new: every cell empty, every flag clear, every count 0, over the warm-up share `warm`.
HostCells host_cells_new(std::shared_ptr<engine::LiveWarmShare> warm);

}  // namespace tavro::app::core
