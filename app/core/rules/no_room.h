// NoRoomAlongside: a model refused on the graphics adapter beside the running meeting, with its debug text in
// the one form every message uses ("no-room: " of the selection's errors).
//
//   no_room_alongside_text({.free_mb = std::nullopt, .needed_mb = 2400});
//   // "NoRoomAlongside { free_mb: None, needed_mb: 2400 }"
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavro::app::core {

struct NoRoomAlongside {
  std::optional<std::uint64_t> free_mb;  // the adapter's free memory in whole MB; none when it could not be read
  std::uint64_t needed_mb = 0;           // what the model needs, in whole MB
};

// no_room_alongside_text: "NoRoomAlongside { free_mb: Some(<n>) or None, needed_mb: <n> }"; `pretty` puts each
// field on its own line, indented by four spaces and followed by a comma:
//   NoRoomAlongside {
//       free_mb: None,
//       needed_mb: 2400,
//   }
std::string no_room_alongside_text(const NoRoomAlongside& record, bool pretty = false);

}  // namespace tavro::app::core
