#include "engine/translation/command_queue.h"

#include <algorithm>

namespace tavro::engine {
namespace {

bool is_draft_work(const Command& command) { return command.is<Command::Partial>() || command.is<Command::Retract>(); }

template <class Pred>
bool drain_and_find(PendingCommands& pending, base::Receiver<Command>& commands, Pred pred) {
  drain_commands(pending, commands);
  return std::any_of(pending.begin(), pending.end(), pred);
}

}  // namespace

void drain_commands(PendingCommands& pending, base::Receiver<Command>& commands) {
  while (auto command = commands.try_recv()) pending.push_back(std::move(*command));
}

bool queue_all_quiet(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop) {
  if (flag_set(stop)) return true;
  return drain_and_find(pending, commands, [](const Command& c) { return !is_quiet(c); });
}

bool queue_only_quiet(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                      bool drafts_pass) {
  if (!drafts_pass) return queue_all_quiet(pending, commands, stop);
  if (flag_set(stop)) return true;
  return drain_and_find(pending, commands, [](const Command& c) { return !is_quiet(c) && !is_draft_work(c); });
}

bool queue_has_line_work(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop) {
  if (flag_set(stop)) return true;
  return drain_and_find(pending, commands, [](const Command& c) { return is_line_work(c); });
}

bool deadline_or_stop(const SharedFlag& stop, base::SteadyTime deadline, const base::Clock& clock) {
  return flag_set(stop) || clock.now() >= deadline;
}

bool deadline_or_stop(base::SteadyTime deadline, const SharedFlag& stop, const base::Clock& clock) {
  return deadline_or_stop(stop, deadline, clock);
}

bool queue_has_non_quiet(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                         std::uint8_t mode, bool strict) {
  if (flag_set(stop)) return true;
  if (mode != 1) return false;
  return drain_and_find(pending, commands, [strict](const Command& c) {
    return !is_quiet(c) && (strict || !is_draft_work(c));
  });
}

bool queue_has_line_or_end(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                           std::uint8_t mode) {
  if (flag_set(stop)) return true;
  if (mode != 1) return false;
  return drain_and_find(pending, commands, [](const Command& c) {
    return c.is<Command::Line>() || c.is<Command::Ask>() || c.is<Command::Finish>();
  });
}

}  // namespace tavro::engine
