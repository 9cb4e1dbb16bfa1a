// The phones server's side of a running meeting: the feed the engine host calls for every event of the live
// session, before the nearby share's feed. It keeps the phones room's lines with a masked copy of the event,
// names the phone that was speaking ("device", written into the caller's payload too, so that the windows and
// the nearby share see it), and queues the copy of a caption event for the phones' event polls.
//
//   phones_room_apply(phones_slot(app.state()), payload, settings.mask_personal);   // on the engine host's thread
//
// Takes the slot's lock, then the room's; the event queue's after the room's was let go. Without a running
// server nothing changes. A member of the wrong JSON type counts as missing; the feed reports nothing.
#pragma once

#include <nlohmann/json.hpp>

#include "sharing/common/sharing_slots.h"

namespace tavro::app::sharing {

// The kinds the phones' event polls receive; the others (a "state" among them) reach only the room.
inline constexpr std::string_view kQueuedKinds[] = {"line", "also", "draft", "partial", "discard"};

// phones_room_apply: one event of the live session. With `mask` the room and the queue get a copy with
// personal details masked (the payload keeps its texts), else a copy of the payload as it is. A "speaker"
// that is a whole number from 0 to 2^32 - 1 naming a phone in the room sets "device" to its phone_label in
// the payload and the copy. A queued kind is appended to the event queue (kPhoneEventsKept kept, every
// waiter woken).
void phones_room_apply(PhonesSlot& slot, nlohmann::json& payload, bool mask);

}  // namespace tavro::app::sharing
