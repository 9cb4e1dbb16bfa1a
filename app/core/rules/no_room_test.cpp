#include "core/rules/no_room.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

TEST(NoRoomAlongsideText, BothFormsWithKnownAndUnknownFreeMemory) {
  struct Case {
    NoRoomAlongside record;
    bool pretty;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{std::nullopt, 2400}, false, "NoRoomAlongside { free_mb: None, needed_mb: 2400 }"},
      {{900, 2400}, false, "NoRoomAlongside { free_mb: Some(900), needed_mb: 2400 }"},
      {{std::nullopt, 2400}, true, "NoRoomAlongside {\n    free_mb: None,\n    needed_mb: 2400,\n}"},
      {{0, 0}, true, "NoRoomAlongside {\n    free_mb: Some(0),\n    needed_mb: 0,\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(no_room_alongside_text(c.record, c.pretty), c.text);
}

}  // namespace
}  // namespace tavro::app::core
