// queued: what a channel holds now, taken out in order; nothing when the test made no receiver.
//
//   std::vector<engine::Command> sent = app::testing::queued(receiver);
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "base/channel.h"

namespace tavro::app::core::testing {

template <class T>
std::vector<T> queued(std::optional<base::Receiver<T>>& receiver) {
  std::vector<T> out;
  while (receiver) {
    auto next = receiver->try_recv();
    if (!next) break;
    out.push_back(std::move(*next));
  }
  return out;
}

}  // namespace tavro::app::core::testing
