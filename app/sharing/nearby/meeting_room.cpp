#include "sharing/nearby/meeting_room.h"

#include <algorithm>

#include "base/unicode.h"
#include "translate/text/draft_text.h"

namespace tavro::app::sharing {
namespace {

// takes_draft: a draft is shown only for a line newer than every kept line.
bool takes_draft(const MeetingRoom& room, std::uint64_t id) { return room.lines.empty() || room.lines.back().id < id; }

bool apply_line(MeetingRoom& room, const RoomEvent& event) {
  std::string text(base::trim_white_space(event.target));
  std::string lang = event.target_lang;
  if (text.empty()) {
    text = base::trim_white_space(event.source);
    lang = event.source_lang;
  }
  if (text.empty()) return false;
  if (event.refines()) {
    const auto kept = std::ranges::find(room.lines.rbegin(), room.lines.rend(), event.id, &MeetingRoomLine::id);
    if (kept == room.lines.rend()) return false;  // the line has left the room
    kept->text = std::move(text);
    kept->lang = std::move(lang);
    return true;
  }
  room.lines.push_back({event.id, std::move(text), std::move(lang)});
  while (room.lines.size() > kRoomLines) room.lines.pop_front();
  if (room.draft && room.draft->id <= event.id) room.draft.reset();
  return true;
}

bool apply(MeetingRoom& room, const RoomEvent& event) {
  if (event.kind == "discard") {
    if (!room.draft || room.draft->id != event.id) return false;
    room.draft.reset();
    return true;
  }
  if (event.kind == "state") {
    if (!room.draft) return false;
    room.draft.reset();
    return true;
  }
  if (event.kind == "draft") {
    if (!takes_draft(room, event.id)) return false;
    std::string text = translate::clip_text(event.masked_chars, event.masked, event.target);
    if (text.empty()) return false;  // an earlier draft stays
    room.draft = MeetingRoomLine{event.id, std::move(text), event.target_lang};
    return true;
  }
  if (event.kind == "line") return apply_line(room, event);
  return false;
}

}  // namespace

bool meeting_room_apply(MeetingRoom& room, const RoomEvent& event) {
  if (!apply(room, event)) return false;
  ++room.revision;
  return true;
}

bool meeting_room_mask(MeetingRoom& room, const TextMask& mask) {
  bool changed = false;
  auto mask_one = [&](MeetingRoomLine& line) {
    std::string masked = mask(line.text);
    if (masked == line.text) return;
    line.text = std::move(masked);
    changed = true;
  };
  std::ranges::for_each(room.lines, mask_one);
  if (room.draft) mask_one(*room.draft);
  if (changed) ++room.revision;
  return changed;
}

}  // namespace tavro::app::sharing
