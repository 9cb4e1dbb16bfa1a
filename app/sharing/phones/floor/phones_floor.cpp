/*
 * Takes the phones' audio into the floor's record and answers where each phone stands. Both push
 * functions first screen a piece for samples that are not finite; push-to-talk samples then go
 * straight into a turn, while hands-free ones wait in `free_pieces` with a level and a rise for
 * the tick to decide. A status is never stored: it is worked out from the order of `turns` at each
 * call.
 */
#include "sharing/phones/floor/phones_floor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "base/random.h"
#include "sharing/phones/floor/internal/floor_parts.h"

namespace tavro::app::sharing {
namespace {

// True for no samples, so an empty piece is not counted as refused.
bool all_finite(std::span<const float> samples) {
  return std::ranges::all_of(samples, [](float sample) { return std::isfinite(sample); });
}

// The samples of a piece as the floor takes them: none of a piece that holds a sample that is not finite.
std::span<const float> accepted(PhonesFloor& floor, std::span<const float> samples) {
  if (all_finite(samples)) return samples;
  // The caller carries on with its path for a piece without samples, so an `end` sent with a
  // refused piece still closes the turn.
  ++floor.refused;
  return {};
}

// Room left under `limit` for `used`, zero once past it.
std::uint64_t room_under(std::uint64_t limit, std::uint64_t used) { return used >= limit ? 0 : limit - used; }

}  // namespace

namespace internal {

// Turns are left alone, so audio already queued there stays; floor_drop_phone removes those
// itself.
void floor_forget_hands_free(PhonesFloor& floor, std::uint32_t phone) {
  floor.holders.erase(phone);
  floor.levels.erase(phone);
  std::erase_if(floor.free_pieces, [&](const FreePiece& piece) { return piece.phone == phone; });
  std::erase_if(floor.heard, [&](const HeardPiece& piece) { return piece.phone == phone; });
}

}  // namespace internal

std::size_t PhoneNumberHash::operator()(std::uint32_t number) const noexcept {
  // splitmix64's finaliser over the keyed number: every bit of the key and the number reaches every bit.
  std::uint64_t x = key ^ number;
  // Each shift-xor and each multiplication by an odd constant can be undone, so two different
  // numbers never share the same 64-bit `x`.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::size_t>(x ^ (x >> 31));
}

PhonesFloor server_tables_new() {
  std::uint64_t key = 0;
  if (const auto bytes = base::random_bytes(sizeof key)) {
    std::memcpy(&key, bytes->data(), sizeof key);
  } else {
    key = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  const PhoneNumberHash hash{key};
  PhonesFloor floor;
  // An unordered_map takes its hasher when it is built, so the default tables are replaced by ones
  // made with the keyed hash, before any entry exists.
  floor.levels = PhoneTable<float>(0, hash);
  floor.holders = PhoneTable<base::Duration>(0, hash);
  return floor;
}

std::string_view floor_status_word(FloorStatus status) {
  switch (status) {
    case FloorStatus::On: return "on";
    case FloorStatus::Wait: return "wait";
    case FloorStatus::Idle: break;
  }
  return "idle";
}

float floor_level(std::span<const float> samples) {
  if (samples.empty()) return kFloorLevelFloor;
  // Summing in double keeps the level finite even for the largest floats: 3.4e38 squared is about
  // 1.2e77, far beyond float's range.
  double sum = 0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  // The lower bound keeps log10 away from zero, where it gives minus infinity; 1e-10 is exactly
  // -100 dB, the same as kFloorLevelFloor.
  const double mean_square = std::max(sum / static_cast<double>(samples.size()), 1e-10);
  return std::max(static_cast<float>(10.0 * std::log10(mean_square)), kFloorLevelFloor);
}

FloorStatus floor_phone_status(const PhonesFloor& floor, std::uint32_t phone) {
  const auto first = std::ranges::find(floor.turns, phone, &FloorTurn::phone);
  if (first == floor.turns.end()) return FloorStatus::Idle;
  return first == floor.turns.begin() ? FloorStatus::On : FloorStatus::Wait;
}

FloorStatus floor_push_turn(PhonesFloor& floor, std::uint32_t phone, std::span<const float> samples, bool end,
                            base::SteadyTime now) {
  samples = accepted(floor, samples);
  // A turn is opened below only when this search finds none open, so pushes add to one open turn
  // per phone, however many closed ones still queue.
  auto turn = std::ranges::find_if(floor.turns, [&](const FloorTurn& t) { return t.open && t.phone == phone; });
  if (turn == floor.turns.end()) {
    if (samples.empty()) return floor_phone_status(floor, phone);
    floor.turns.push_back({.last_audio = now, .phone = phone});
    turn = std::prev(floor.turns.end());
  }
  std::uint64_t room = room_under(kFloorTurnLimit, turn->total);
  // Both limits hold for a turn not being heard: with 300,000 pending of 300,000 taken, the turn
  // limit leaves 660,000 but the waiting limit only 20,000, so 20,000 is the room.
  if (turn != floor.turns.begin() || !turn->started) {
    room = std::min(room, room_under(kFloorWaitingLimit, turn->pending.size()));
  }
  const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(room, samples.size()));
  turn->pending.append(samples.first(take));
  turn->total += take;
  // Moves on even when nothing was taken, so a phone that keeps sending into a full turn does not
  // look silent.
  turn->last_audio = now;
  if (end || turn->total >= kFloorTurnLimit) turn->open = false;
  return floor_phone_status(floor, phone);
}

FloorStatus floor_push_piece(PhonesFloor& floor, std::uint32_t phone, std::span<const float> samples,
                             base::SteadyTime now) {
  samples = accepted(floor, samples);
  if (samples.empty()) return floor_phone_status(floor, phone);
  const float level = floor_level(samples);
  const auto previous = floor.levels.find(phone);
  // Must be worked out before the next line overwrites the old level: -20 dB after -30 dB is a
  // rise of 10, but as a first piece it is 80.
  const float rise = level - (previous != floor.levels.end() ? previous->second : kFloorLevelFloor);
  floor.levels[phone] = level;
  floor.free_pieces.push_back(
      {.samples = {samples.begin(), samples.end()}, .received = now, .phone = phone, .level = level, .rise = rise});
  return floor_phone_status(floor, phone);
}

void floor_drop_phone(PhonesFloor& floor, std::uint32_t phone) {
  // Read before the turns are erased, since afterwards the front turn may belong to another phone
  // or be gone.
  const bool was_speaking = floor_speaking_phone(floor) == phone;
  std::erase_if(floor.turns, [&](const FloorTurn& turn) { return turn.phone == phone; });
  internal::floor_forget_hands_free(floor, phone);
  if (was_speaking) floor.last_fed = phone;
}

std::optional<std::uint32_t> floor_speaking_phone(const PhonesFloor& floor) {
  if (floor.turns.empty() || !floor.turns.front().started) return std::nullopt;
  return floor.turns.front().phone;
}

}  // namespace tavro::app::sharing
