// The one-microphone share: two people talking into one microphone in two languages, each heard by a session
// of their own. A session holding a Whisper recognizer lends it through the share (engine/shared_mic/lent.h), and
// the other session asks it whether a stretch is in its language (engine/shared_mic/recognize_on_lent.h) without
// loading a model of its own. The application makes one share at start-up and hands it to every session
// configuration with a mode byte; the assist code switches it on while a face-to-face run of the user's own
// speech is in progress. Being made once, it also holds what outlives sessions: the one-Whisper slot.
//
//   auto share = new_mic_share(clock);
//   set_mic_share(*share, true);                       // a face-to-face run started
//   if (share->share_on && weak_recognizer_alive(*share)) { /* the microphone is shared */ }
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "asr/recognizer.h"
#include "base/clock.h"
#include "engine/shared_whisper/whisper_slot.h"

namespace tavro::engine {

// MicShareMode: the byte a configuration carries beside the share; Lend (1) lends the session's recognizer.
enum class MicShareMode : std::uint8_t {
  FaceToFace = 0,
  Lend = 1,
  None = 2,
};

// LentCell: the lent recognizer. The lending session's Lent holds it strongly and the share only weakly, so
// it lives exactly as long as that session keeps its recognizer.
struct LentCell {
  std::mutex mutex;  // held for one forwarded operation, or one borrower's check
  std::unique_ptr<asr::Recognizer> recognizer;
};

// kSlowLimit: a check on the lent recognizer longer than this holds off every check for kHoldOff.
inline constexpr std::chrono::milliseconds kSlowLimit{1500};
inline constexpr std::chrono::seconds kHoldOff{20};

// MicShare: shared by reference count with the application; never replaced. No two of its locks are held at
// once.
struct MicShare {
  base::Clock* clock = &base::system_clock();  // the lender's give-way, the borrowers' deadlines, the hold-off
  base::Duration slow_limit = kSlowLimit;
  std::mutex lent_mutex;
  std::weak_ptr<LentCell> lent;  // guarded by lent_mutex; the cell of the last session that lent
  std::mutex hold_mutex;
  std::optional<base::SteadyTime> hold_until;  // guarded by hold_mutex; only moves forward
  std::atomic<std::uint64_t> waiting{0};       // borrowers waiting for the cell; the lender gives way to them
  std::atomic<bool> share_on{false};           // written by set_mic_share only
  WhisperSlot whisper;                         // guarded by its own lock
};

// new_mic_share: an empty share on `clock` (which must outlive it): off, nothing lent, no hold-off.
std::shared_ptr<MicShare> new_mic_share(base::Clock& clock = base::system_clock());

// set_mic_share: switches the share on or off.
void set_mic_share(MicShare& share, bool on);

// weak_recognizer_alive: whether a lent recognizer exists at this moment. With share_on, the microphone is
// shared with a live lent recognizer.
bool weak_recognizer_alive(MicShare& share);

// hold_off_active: whether a slow check's hold-off still runs.
bool hold_off_active(MicShare& share);

// microphone_lent: share_on and weak_recognizer_alive; false without a share.
bool microphone_lent(MicShare* share);

}  // namespace tavro::engine
