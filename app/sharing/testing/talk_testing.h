// A talk's listener table made from its entries, for the tests that need listeners in place.
//
//   talk->listeners.replace(listener_table({{"phone", TalkListener{clock.now(), "ko", true}}}));
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "sharing/nearby/talk/talk_room.h"

namespace tavro::app::sharing {

inline ListenerTable listener_table(std::initializer_list<std::pair<const std::string, TalkListener>> entries) {
  ListenerTable table;
  for (const auto& entry : entries) table.entries.insert(entry);
  return table;
}

}  // namespace tavro::app::sharing
