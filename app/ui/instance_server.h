// InstanceServer: the first instance's end of the single-instance guard, a QLocalServer on the user's private
// socket ("core/lifecycle/single_instance.h"). User interface thread.
//
// Each connection must come from the same user and deliver a hand-over message (a count and a line feed) within
// 2 seconds; anything else is dropped. A good one calls `second_launch` with the count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/error.h"

class QLocalServer;

namespace tavro::app::ui {

class InstanceServer {
 public:
  explicit InstanceServer(std::function<void(std::uint64_t)> second_launch);
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

  // listen: replaces whatever is at `socket` (the caller holds the instance lock, so it is a stale socket of a
  // run that ended) and listens there, for this user only. Fails with Io "could not listen for a second
  // start".
  [[nodiscard]] Result<void> listen(const std::filesystem::path& socket);

 private:
  std::unique_ptr<QLocalServer> server_;
  std::function<void(std::uint64_t)> second_launch_;
};

}  // namespace tavro::app::ui
