#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sharing/phones/floor/internal/floor_parts.h"
#include "sharing/phones/floor/phones_floor.h"

namespace tavro::app::sharing {
namespace {

using internal::floor_since;

// What deciding a piece hands to the turns after the heard pieces are trimmed: samples for the phone's turn,
// or the end mark of a holder that lost the floor.
struct Handed {
  std::uint32_t phone = 0;
  std::vector<float> samples;
  bool end = false;
};

struct Rival {
  base::Duration distance{};
  float level = kFloorLevelFloor;
  float rise = 0;
};

base::Duration distance_between(base::SteadyTime a, base::SteadyTime b) { return a > b ? a - b : b - a; }

base::Duration piece_duration(std::size_t samples) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(samples) * (1'000'000'000 / kFloorSampleRate));
}

// Each other phone's piece nearest in time to `piece`, within the match window: the undecided ones first, then
// the decided; a later candidate replaces a kept one only when strictly nearer.
std::map<std::uint32_t, Rival> rivals_of(const PhonesFloor& floor, const FreePiece& piece) {
  std::map<std::uint32_t, Rival> rivals;
  const auto consider = [&](base::SteadyTime received, std::uint32_t phone, float level, float rise) {
    if (phone == piece.phone) return;
    const base::Duration distance = distance_between(received, piece.received);
    if (distance > kFloorMatchWindow) return;
    const auto [kept, added] = rivals.try_emplace(phone, Rival{distance, level, rise});
    if (!added && distance < kept->second.distance) kept->second = {distance, level, rise};
  };
  for (const FreePiece& other : floor.free_pieces) consider(other.received, other.phone, other.level, other.rise);
  for (const HeardPiece& other : floor.heard) consider(other.received, other.phone, other.level, other.rise);
  return rivals;
}

bool piece_wins(const FreePiece& piece, bool holder, const std::map<std::uint32_t, Rival>& rivals) {
  if (piece.level < kFloorVoiceLevel) return false;
  float loudest = kFloorLevelFloor;
  for (const auto& [phone, rival] : rivals) loudest = std::max(loudest, rival.level);
  if (holder) return piece.level >= loudest - kFloorMargin;
  if (piece.level >= loudest + kFloorMargin) return true;
  const bool shared_onset =
      std::ranges::any_of(rivals, [](const auto& entry) { return entry.second.rise >= kFloorEchoRise; });
  return piece.level >= loudest - kFloorMargin && piece.rise >= kFloorOnsetRise && !shared_onset;
}

// Step A: the pieces that are due, in arrival order, stopping at the first younger one.
std::vector<Handed> decide_due_pieces(PhonesFloor& floor, base::SteadyTime now) {
  std::vector<Handed> handed;
  while (!floor.free_pieces.empty() && floor_since(now, floor.free_pieces.front().received) >= kFloorDecisionDelay) {
    FreePiece piece = std::move(floor.free_pieces.front());
    floor.free_pieces.pop_front();
    const auto holder = floor.holders.find(piece.phone);
    const bool voiced = piece.level >= kFloorVoiceLevel;
    const HeardPiece decided{
        .received = piece.received, .phone = piece.phone, .level = piece.level, .rise = piece.rise};
    if (piece_wins(piece, holder != floor.holders.end(), rivals_of(floor, piece))) {
      floor.holders[piece.phone] = base::Duration::zero();
      handed.push_back({.phone = piece.phone, .samples = std::move(piece.samples)});
    } else if (holder != floor.holders.end()) {
      // The holder keeps its turn's timing: its room sound, or silence in place of a louder phone's voice.
      holder->second += piece_duration(piece.samples.size());
      if (voiced) std::ranges::fill(piece.samples, 0.0f);
      handed.push_back({.phone = piece.phone, .samples = std::move(piece.samples)});
      if (holder->second >= kFloorRelease) {
        floor.holders.erase(holder);
        handed.push_back({.phone = piece.phone, .end = true});
      }
    }
    floor.heard.push_back(decided);
  }
  return handed;
}

// Step D.
void close_stale_turns(PhonesFloor& floor, base::SteadyTime now) {
  for (FloorTurn& turn : floor.turns) {
    if (!turn.open || floor_since(now, turn.last_audio) < kFloorStaleTurn) continue;
    turn.open = false;
    internal::floor_forget_hands_free(floor, turn.phone);
  }
}

// Hands the turn's pending samples to the hub, oldest first, in pieces that fit its free room; false when the hub
// refused (full, or unusable), with what it did not take still pending.
bool hand_over_pending(FloorTurn& turn, std::optional<std::uint32_t>& last_fed, engine::PhoneAudio& hub) {
  while (!turn.pending.empty()) {
    const std::size_t room = engine::kPhoneAudioLimit - std::min(hub.waiting(), engine::kPhoneAudioLimit);
    const std::span<const float> oldest = turn.pending.front_stretch();
    const std::span<const float> piece = oldest.first(std::min(room, oldest.size()));
    if (piece.empty() || !engine::phone_audio_push(hub, turn.phone, piece)) return false;
    turn.pending.drop_front(piece.size());
    last_fed = turn.phone;
  }
  return true;
}

// Step E.
void feed_hub(PhonesFloor& floor, engine::PhoneAudio& hub) {
  static const std::vector<float> kGap(kFloorSpeakerGap, 0.0f);
  while (!floor.turns.empty()) {
    FloorTurn& turn = floor.turns.front();
    if (!turn.started) {
      if (turn.open && turn.pending.size() < kFloorStartBuffer) return;
      if (floor.last_fed && *floor.last_fed != turn.phone && !engine::phone_audio_push(hub, 0, kGap)) return;
      turn.started = true;
    }
    if (!hand_over_pending(turn, floor.last_fed, hub)) return;
    if (turn.open) return;
    floor.turns.pop_front();
  }
}

}  // namespace

void floor_tick(PhonesFloor& floor, base::SteadyTime now, engine::PhoneAudio& hub) {
  std::vector<Handed> handed = decide_due_pieces(floor, now);
  while (!floor.heard.empty() && floor_since(now, floor.heard.front().received) > kFloorHeardWindow) {
    floor.heard.pop_front();
  }
  for (Handed& item : handed) floor_push_turn(floor, item.phone, item.samples, item.end, now);
  close_stale_turns(floor, now);
  feed_hub(floor, hub);
}

}  // namespace tavro::app::sharing
