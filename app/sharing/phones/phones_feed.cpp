#include "sharing/phones/phones_feed.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "privacy/personal.h"
#include "sharing/phones/phones_server.h"

namespace tavro::app::sharing {
namespace {

// speaker_number: the payload's "speaker" when it can be a phone's number.
std::optional<std::uint32_t> speaker_number(const nlohmann::json& payload) {
  const auto speaker = payload.find("speaker");
  if (speaker == payload.end() || !speaker->is_number_integer()) return std::nullopt;
  if (speaker->is_number_unsigned()) {
    const auto value = speaker->get<std::uint64_t>();
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
  const auto value = speaker->get<std::int64_t>();
  if (value < 0 || value > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool queued_kind(const nlohmann::json& payload) {
  const auto kind = payload.find("kind");
  if (kind == payload.end() || !kind->is_string()) return false;
  return std::ranges::find(kQueuedKinds, kind->get_ref<const std::string&>()) != std::end(kQueuedKinds);
}

}  // namespace

void phones_room_apply(PhonesSlot& slot, nlohmann::json& payload, bool mask) {
  if (!payload.is_object()) return;
  slot.running.with([&](std::shared_ptr<PhonesRunning>& running) noexcept {
    if (!running) return;
    PhonesServer& server = *running->server;
    // One copy serves the room and the queue; masking makes it, else the payload is copied whole. It is made
    // before the room's lock is taken, which the phones' requests wait on.
    std::optional<nlohmann::json> masked = privacy::personal_masked(payload, mask);
    nlohmann::json copy = masked ? std::move(*masked) : payload;
    server.room.with([&](PhonesRoom& room) noexcept {
      room_apply(room, copy);
      if (const std::optional<std::uint32_t> number = speaker_number(payload)) {
        if (std::optional<std::string> label = phone_label(room, *number, server.texts.phone)) {
          payload["device"] = *label;
          copy["device"] = std::move(*label);
        }
      }
    });
    if (queued_kind(payload)) server.events.push(std::move(copy));
  });
}

}  // namespace tavro::app::sharing
