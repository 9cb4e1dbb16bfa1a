#include "core/commands/selfcheck.h"

#include <mutex>

namespace tavro::app::core {
namespace {

struct LastOutcome {
  std::mutex lock;
  std::optional<nlohmann::json> value;
};

LastOutcome& last_outcome() {
  static LastOutcome slot;
  return slot;
}

}  // namespace

std::optional<nlohmann::json> selfcheck_last() {
  LastOutcome& slot = last_outcome();
  const std::scoped_lock held(slot.lock);
  return slot.value;
}

nlohmann::json selfcheck_status() {
  std::optional<nlohmann::json> last = selfcheck_last();
  return {{"running", false}, {"last", last ? std::move(*last) : nlohmann::json(nullptr)}};
}

CommandResult selfcheck_status_command(const CommandContext&) { return selfcheck_status(); }

}  // namespace tavro::app::core
