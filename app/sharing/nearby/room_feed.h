// The nearby share's side of a running meeting: the room feed the engine host calls for every event of the
// live session, and the confirmation gate's three steps. Each takes the slot's lock first, then one room's lock
// (the meeting's or the talk's), then the confirmation cards' lock; the talk's listener table is read after the
// room's lock was let go.
//
//   nearby_room_apply(nearby_slot(app.state()), masked_payload);        // on the engine host's thread
//   set_confirmation_input(nearby_slot(app.state()), /*closed=*/true);  // a new input: cards closed until it is live
//
// Any thread. No payload stops the feed: a member it cannot read counts as its default ("sharing/nearby/room_event.h").
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/meeting_room.h"

namespace tavro::app::sharing {

// nearby_room_apply: one event of the live session. A "failed" or "stopped" state closes confirmation cards
// (the slot's gate, the running server's and its cards); a running meeting share's room then takes the event
// (and its confirmation cards, while open), a talk's room likewise, offering a new line to the talk's voice
// when a listener of its language listens. Without a running share only the slot's gate changes.
void nearby_room_apply(NearbySlot& slot, const nlohmann::json& payload);

// set_confirmation_input: the slot's gate opens (`closed` false) or closes; a running server's cards are
// emptied and its gate set alike. The rooms keep their lines.
void set_confirmation_input(NearbySlot& slot, bool closed);

// confirmations_forget: empties the cards of a running meeting share whose gate is open (the masking setting
// changed: no card may show what it showed before).
void confirmations_forget(NearbySlot& slot);

// confirmation_retranslating: line `id` of a running meeting share whose gate is open is being translated
// again: no card may ask about its current translation.
void confirmation_retranslating(NearbySlot& slot, std::uint64_t id);

// nearby_room_remask: every text the running share's room keeps through `mask` (masking was turned on while it
// ran); each room that changed raises its revision, so every screen takes the masked texts.
void nearby_room_remask(NearbySlot& slot, const TextMask& mask);

}  // namespace tavro::app::sharing
