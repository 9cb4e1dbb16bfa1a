// Adding items to a reading without letting an overflowed value through.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "numguard/model.h"

namespace tavro::numguard::internal {

// push_item: appends `item` unless its value is not finite (a number too large to hold is no number);
// alternatives that are not finite are dropped. Returns whether the item was appended.
inline bool push_item(std::vector<NumberItem>& items, NumberItem item) {
  if (!std::isfinite(item.value)) return false;
  std::erase_if(item.alternatives, [](double w) { return !std::isfinite(w); });
  items.push_back(std::move(item));
  return true;
}

}  // namespace tavro::numguard::internal
