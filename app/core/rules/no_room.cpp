#include "core/rules/no_room.h"

namespace tavro::app::core {

std::string no_room_alongside_text(const NoRoomAlongside& record, bool pretty) {
  const std::string free = record.free_mb ? "Some(" + std::to_string(*record.free_mb) + ")" : "None";
  const std::string needed = std::to_string(record.needed_mb);
  if (pretty) return "NoRoomAlongside {\n    free_mb: " + free + ",\n    needed_mb: " + needed + ",\n}";
  return "NoRoomAlongside { free_mb: " + free + ", needed_mb: " + needed + " }";
}

}  // namespace tavro::app::core
