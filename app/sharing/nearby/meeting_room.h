// MeetingRoom: what a meeting share shows its screens: the six newest finished lines, each in its translation
// (or its source words when it has none), and the draft translation of the line being spoken. Each change
// raises the revision by one, so a page that shows the current revision is up to date.
//
//   bool changed = meeting_room_apply(room, room_event_read(payload));   // under the room's lock
//
// Plain data; the server keeps it under its own lock (NearbyServer::meeting_room).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sharing/nearby/room_event.h"

namespace tavro::app::sharing {

// The finished lines a room keeps (meeting and talk): a seventh pushes out the oldest.
inline constexpr std::size_t kRoomLines = 6;

// MeetingRoomLine: one line shown, in the language of its text (which may be empty).
struct MeetingRoomLine {
  std::uint64_t id = 0;
  std::string text;
  std::string lang;
  friend bool operator==(const MeetingRoomLine&, const MeetingRoomLine&) = default;
};

struct MeetingRoom {
  std::deque<MeetingRoomLine> lines;  // oldest first, at most kRoomLines
  std::optional<MeetingRoomLine> draft;
  std::uint64_t revision = 0;
};

// meeting_room_apply: one event on the room ("discard", "state", "draft" and "line" change it; every other
// kind is ignored); true when it changed, and then the revision has gone up by one.
bool meeting_room_apply(MeetingRoom& room, const RoomEvent& event);

// TextMask: a text with the personal details it holds masked.
using TextMask = std::function<std::string(std::string_view)>;

// meeting_room_mask: every kept text (lines and draft) through `mask`; true when one changed, and then the
// revision has gone up by one.
bool meeting_room_mask(MeetingRoom& room, const TextMask& mask);

}  // namespace tavro::app::sharing
