#include "core/commands/page_commands.h"

#include <atomic>

namespace tavro::app::core {

// Shared: the state every copy of a reply points at. Its end answers a call no copy answered.
struct InvokeReply::Shared {
  std::string command;
  Sink sink;
  std::atomic<bool> answered{false};

  void deliver(Result<nlohmann::json> answer) {
    if (answered.exchange(true) || !sink) return;
    sink(std::move(answer));
  }
  ~Shared() { deliver(fail(ErrorKind::Internal, "the command " + command + " ended without an answer")); }
};

InvokeReply::InvokeReply(std::string command, Sink sink) : shared_(std::make_shared<Shared>()) {
  shared_->command = std::move(command);
  shared_->sink = std::move(sink);
}

void InvokeReply::answer(Result<nlohmann::json> answer) const {
  if (shared_) shared_->deliver(std::move(answer));
}

}  // namespace tavro::app::core
