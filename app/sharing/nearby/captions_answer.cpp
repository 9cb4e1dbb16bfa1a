#include "sharing/nearby/captions_answer.h"

#include "base/json.h"

namespace tavro::app::sharing {
namespace {

nlohmann::json line_value(const MeetingRoomLine& line) {
  return {{"id", line.id}, {"lang", line.lang}, {"text", line.text}};
}

}  // namespace

nlohmann::json look_value(const settings::CaptionStyle& look) {
  return {{"contrast", look.contrast}, {"font", look.font}, {"spacing", look.spacing}, {"theme", look.theme}};
}

net::HttpReply captions_answer(const NearbyServer& server, std::optional<std::uint64_t> shown, bool server_translation,
                               const settings::CaptionStyle& look) {
  // The look is built before the lock is taken: the lock covers only the room's own state.
  nlohmann::json answer = {{"look", look_value(look)}, {"server", server_translation}};
  std::string body = server.meeting_room.read([&](const MeetingRoom& room) noexcept {
    answer["rev"] = room.revision;
    if (shown != room.revision) {
      nlohmann::json lines = nlohmann::json::array();
      for (const MeetingRoomLine& line : room.lines) lines.push_back(line_value(line));
      answer["lines"] = std::move(lines);
      answer["draft"] = room.draft ? line_value(*room.draft) : nlohmann::json(nullptr);
    }
    // Invalid UTF-8 (any engine text) is written as U+FFFD rather than failing the answer.
    return base::dump_json(answer);
  });
  return {std::string(net::kOk), std::string(net::kJsonType), std::move(body)};
}

}  // namespace tavro::app::sharing
