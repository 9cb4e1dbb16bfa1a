// The phones floor: which of the meeting's phones is heard, in which order, and the one stream of their speech
// that the live engine reads from the phones' buffer (`engine::PhoneAudio`), every stretch labelled with the
// number of the phone it came from (0 for the gap between two phones).
//
// Audio comes in turns, one per phone and stretch of talking, in a first-come queue: only the front turn
// reaches the buffer, the others wait with their audio pending. Push-to-talk phones open and close their turns
// themselves; hands-free pieces are held back for kFloorDecisionDelay and compared with the other phones'
// pieces of the same moment (phones on one table hear the same voice), and a phone that wins becomes a holder of
// the floor and gets turns like a push-to-talk phone.
//
// A plain record with no lock of its own: every operation expects the caller to hold the phones server's lock
// of the floor (taken before the buffer's own lock, never after it). Instants are the caller's (the watch loop
// reads the clock); a later instant minus an earlier one never goes below zero.
//
// Everything here comes from phones on the network: a piece with a sample that is not a finite number is
// refused whole (counted in `refused`, handled as a piece without samples, the status still answered), and the
// turn and waiting limits bound what a turn keeps.
//
// The buffer holds at most engine::kPhoneAudioLimit samples, less than a started turn may have pending while the
// engine is not reading; the tick hands such a backlog over in pieces that fit (the limit minus what the buffer
// holds), oldest first, each labelled with the turn's phone, so the floor keeps moving once the engine drains
// the buffer again. A push the buffer still refuses ends the tick; the samples stay pending for the next one.
//
//   std::lock_guard lock(floor_mutex);                                   // the phones server's floor lock
//   FloorStatus status = floor_push_turn(floor, phone, samples, end, now);   // the audio route
//   floor_tick(floor, now, *hub);                                        // the watch loop, every 40 ms
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/clock.h"
#include "engine/listen/phone_audio.h"
#include "sharing/phones/floor/sample_ring.h"

namespace tavro::app::sharing {

// The floor's limits; sample counts at 16 kHz.
inline constexpr std::uint32_t kFloorSampleRate = 16'000;
inline constexpr std::uint64_t kFloorTurnLimit = 960'000;   // 60 s: reaching it closes the turn
inline constexpr std::size_t kFloorWaitingLimit = 320'000;  // 20 s: most pending samples of a turn not heard
inline constexpr std::size_t kFloorStartBuffer = 6'400;     // 0.4 s an open turn buffers before it starts
inline constexpr std::size_t kFloorSpeakerGap = 24'000;     // 1.5 s of zeros between two phones' turns
inline constexpr base::Duration kFloorDecisionDelay = std::chrono::milliseconds(300);
inline constexpr base::Duration kFloorMatchWindow = std::chrono::milliseconds(150);  // "the same moment"
inline constexpr float kFloorVoiceLevel = -50.0f;                                    // dB: a piece below holds no voice
inline constexpr float kFloorMargin = 6.0f;     // dB against the loudest other phone
inline constexpr float kFloorOnsetRise = 8.0f;  // dB over the phone's previous piece: a new voice
inline constexpr float kFloorEchoRise = 4.0f;   // dB: another phone rising this much shares the onset
inline constexpr base::Duration kFloorRelease = std::chrono::milliseconds(800);  // a holder's quiet time
inline constexpr base::Duration kFloorHeardWindow = std::chrono::seconds(2);     // decided pieces kept
inline constexpr base::Duration kFloorStaleTurn = std::chrono::seconds(2);       // an open turn without audio
// The level of silence, in dB; every level lies between it and 0.
inline constexpr float kFloorLevelFloor = -100.0f;

// FloorStatus: a phone's place, as the phones receive it: no turn ("idle"), its first turn at the front
// ("on"), queued behind another ("wait").
enum class FloorStatus : std::uint8_t { Idle = 0, On = 1, Wait = 2 };

// floor_status_word: "idle", "on" or "wait".
std::string_view floor_status_word(FloorStatus status);

// FloorTurn: one phone's stretch of talking.
struct FloorTurn {
  SampleRing pending;           // not yet handed to the buffer
  base::SteadyTime last_audio;  // when audio (or an end mark) last came for it
  std::uint64_t total = 0;      // samples accepted so far, at most kFloorTurnLimit
  std::uint32_t phone = 0;
  bool open = true;      // the phone may still add audio
  bool started = false;  // it has begun to reach the buffer (only ever at the front)
};

// FreePiece: a hands-free piece not decided yet.
struct FreePiece {
  std::vector<float> samples;
  base::SteadyTime received;
  std::uint32_t phone = 0;
  float level = kFloorLevelFloor;  // dB
  float rise = 0;                  // dB over the phone's previous piece
};

// HeardPiece: a decided hands-free piece, kept kFloorHeardWindow to compare later pieces against.
struct HeardPiece {
  base::SteadyTime received;
  std::uint32_t phone = 0;
  float level = kFloorLevelFloor;
  float rise = 0;
};

// PhoneNumberHash: the floor tables' hasher of phone numbers, keyed so that the tables' layout is the
// server's own (server_tables_new draws the key).
struct PhoneNumberHash {
  std::uint64_t key = 0;
  std::size_t operator()(std::uint32_t number) const noexcept;
};

template <class T>
using PhoneTable = std::unordered_map<std::uint32_t, T, PhoneNumberHash>;

// PhonesFloor: one per running phones server, made by server_tables_new; guarded by that server's floor lock.
struct PhonesFloor {
  std::deque<FloorTurn> turns;            // in the order opened; the front one is heard
  std::deque<FreePiece> free_pieces;      // in arrival order
  std::deque<HeardPiece> heard;           // oldest first
  PhoneTable<float> levels;               // level of each phone's latest hands-free piece
  PhoneTable<base::Duration> holders;     // hands-free holders, each with its quiet time
  std::optional<std::uint32_t> last_fed;  // whose samples went to the buffer last
  std::uint64_t refused = 0;              // pieces refused for a sample that is not a finite number
};

// server_tables_new: an empty floor whose tables hash with a key drawn now from the system's random generator
// (from the steady clock when the generator refuses). The phones server's start and stop put one in place.
PhonesFloor server_tables_new();

// floor_level: the level of `samples` in dB: 10 × log10 of their mean square (at least 1e-10), raised to
// kFloorLevelFloor; kFloorLevelFloor for no samples.
float floor_level(std::span<const float> samples);

// floor_phone_status: where the phone's FIRST turn (open or closed) stands: at the front On, elsewhere Wait,
// none Idle.
FloorStatus floor_phone_status(const PhonesFloor& floor, std::uint32_t phone);

// floor_push_turn: push-to-talk audio; `end` marks the piece that ends the press. Adds the samples to the
// phone's first open turn, or to a new one at the back (none is opened for a piece without samples). A turn
// takes samples up to kFloorTurnLimit in all, and while it is not started at the front at most
// kFloorWaitingLimit pending; the rest of the piece is dropped. `end`, or reaching the turn limit, closes the
// turn, so the phone's next press queues at the back. Answers the phone's status after the push.
FloorStatus floor_push_turn(PhonesFloor& floor, std::uint32_t phone, std::span<const float> samples, bool end,
                            base::SteadyTime now);

// floor_push_piece: hands-free audio: queues a piece with samples, with its level and its rise over the phone's
// previous piece (from kFloorLevelFloor for its first), for the tick to decide. A piece without samples changes
// nothing. Answers the phone's status.
FloorStatus floor_push_piece(PhonesFloor& floor, std::uint32_t phone, std::span<const float> samples,
                             base::SteadyTime now);

// floor_drop_phone: forgets the phone (it left, was removed, or was silent too long): its turns with their
// pending audio, its holder and level entries and its pieces. When its started turn was the front one, the
// next turn begins after the speaker gap.
void floor_drop_phone(PhonesFloor& floor, std::uint32_t phone);

// floor_speaking_phone: the phone of the front turn once that turn has started; none otherwise.
std::optional<std::uint32_t> floor_speaking_phone(const PhonesFloor& floor);

// floor_tick: called every 40 ms with the caller's `now`, in this order: decides the hands-free pieces at least
// kFloorDecisionDelay old (in arrival order), forgets decided pieces older than kFloorHeardWindow, hands the
// winners' audio (and the holders' ends) to their turns, closes open turns without audio for kFloorStaleTurn
// (forgetting their phones' hands-free state), and feeds `hub` from the front turn: an open turn starts once
// kFloorStartBuffer samples are pending, after kFloorSpeakerGap zeros labelled 0 when another phone was fed
// last; a started turn hands over its pending samples (in pieces that fit the buffer, above) and keeps the
// floor while it is open; a closed and emptied turn leaves the queue for the next one.
void floor_tick(PhonesFloor& floor, base::SteadyTime now, engine::PhoneAudio& hub);

}  // namespace tavro::app::sharing
