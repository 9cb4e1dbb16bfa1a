#include "sharing/nearby/room_feed.h"

#include <memory>
#include <optional>

#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/room_event.h"
#include "sharing/nearby/talk/talk_room.h"

namespace tavro::app::sharing {
namespace {

using Running = std::shared_ptr<NearbyRunning>;

// meeting_feed: the cards read the payload itself: whether its id is a number and its error null count there.
void meeting_feed(NearbyServer& server, const RoomEvent& event, const nlohmann::json& payload) noexcept {
  server.meeting_room.with([&](MeetingRoom& room) noexcept {
    if (server.confirmations_open.load()) {
      server.confirmations.with([&](ConfirmationStore& store) noexcept { confirmation_record_line(store, payload); });
    }
    (void)meeting_room_apply(room, event);
  });
}

void talk_feed(NearbyRunning& running, const RoomEvent& event) noexcept {
  NearbyServer& server = *running.server;
  Talk& talk = *server.talk;
  const base::SteadyTime now = server.clock->now();
  std::optional<DubJob> offer =
      talk.room.with([&](TalkRoom& room) noexcept { return talk_room_apply(room, event, now).offer; });
  if (!offer || !running.voice || !spoken_line_wanted(talk, *offer, now)) return;
  // Unbounded: never waits. A worker that has ended hands the job back, and it is dropped.
  (void)running.voice->send(std::move(*offer));
}

// with_open_cards: runs `step` on the cards of a running meeting share whose gate is open, under the slot's
// lock and then the cards' lock.
template <class Step>
void with_open_cards(NearbySlot& slot, Step&& step) {
  slot.running.with([&](Running& running) noexcept {
    if (!running) return;
    NearbyServer& server = *running->server;
    if (server.talk || !server.running.load() || !server.confirmations_open.load()) return;
    server.confirmations.with(step);
  });
}

}  // namespace

void nearby_room_apply(NearbySlot& slot, const nlohmann::json& payload) {
  const RoomEvent event = room_event_read(payload);
  slot.running.with([&](Running& running) noexcept {
    if (event.closes()) {
      slot.confirmations_open.store(false);
      if (running) {
        running->server->confirmations_open.store(false);
        running->server->confirmations.with(&confirmation_empty);
      }
    }
    if (!running) return;
    if (running->server->talk) {
      talk_feed(*running, event);
    } else {
      meeting_feed(*running->server, event, payload);
    }
  });
}

void set_confirmation_input(NearbySlot& slot, bool closed) {
  slot.running.with([&](Running& running) noexcept {
    slot.confirmations_open.store(!closed);
    if (!running) return;
    running->server->confirmations.with([&](ConfirmationStore& store) noexcept {
      confirmation_empty(store);
      running->server->confirmations_open.store(!closed);
    });
  });
}

void confirmations_forget(NearbySlot& slot) { with_open_cards(slot, &confirmation_empty); }

void confirmation_retranslating(NearbySlot& slot, std::uint64_t id) {
  with_open_cards(slot, [id](ConfirmationStore& store) noexcept { confirmation_mark_retranslating(store, id); });
}

void nearby_room_remask(NearbySlot& slot, const TextMask& mask) {
  slot.running.with([&](Running& running) noexcept {
    if (!running) return;
    NearbyServer& server = *running->server;
    server.meeting_room.with([&](MeetingRoom& room) noexcept { (void)meeting_room_mask(room, mask); });
    if (server.talk) server.talk->room.with([&](TalkRoom& room) noexcept { (void)talk_room_mask(room, mask); });
  });
}

}  // namespace tavro::app::sharing
