/*
 * Answers whether a running model call should yield, by checking the stop flag first and then
 * searching the worker's own queue after topping it up from the channel. Nothing is removed from
 * the queue or handled here, so a command that causes one "true" keeps causing it until the worker
 * takes it out. The queue and the receiver are changed without locking, so they belong to the
 * calling thread.
 */
#include "engine/translation/give_way.h"

#include <algorithm>

namespace tavro::engine {
namespace {

bool is_draft_work(const Command& command) { return command.is<Command::Partial>() || command.is<Command::Retract>(); }

template <class Pred>
bool drain_and_find(PendingCommands& pending, base::Receiver<Command>& commands, Pred pred) {
  // Drained before the search, so a command still in the channel counts at once; older entries of
  // the queue are searched too.
  drain_commands(pending, commands);
  return std::any_of(pending.begin(), pending.end(), pred);
}

}  // namespace

void drain_commands(PendingCommands& pending, base::Receiver<Command>& commands) {
  while (auto command = commands.try_recv()) pending.push_back(std::move(*command));
}

bool queue_has_non_quiet(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                         DraftWork drafts) {
  if (flag_is_set(stop)) return true;
  return drain_and_find(pending, commands, [drafts](const Command& c) {
    // With Passes, a Partial or Retract is skipped even though it is not quiet; a quiet command
    // never counts either way.
    return !is_quiet(c) && (drafts == DraftWork::Counts || !is_draft_work(c));
  });
}

bool queue_has_non_quiet_in_mode(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                                 std::uint8_t mode, DraftWork drafts) {
  if (mode != 1) return flag_is_set(stop);
  return queue_has_non_quiet(pending, commands, stop, drafts);
}

bool queue_has_line_work(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop) {
  if (flag_is_set(stop)) return true;
  return drain_and_find(pending, commands, [](const Command& c) { return is_line_work(c); });
}

bool queue_has_line_or_end(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                           std::uint8_t mode) {
  if (flag_is_set(stop)) return true;
  // Returns before draining, so in other modes waiting commands stay in the channel.
  if (mode != 1) return false;
  return drain_and_find(pending, commands, [](const Command& c) {
    return c.is<Command::Line>() || c.is<Command::Ask>() || c.is<Command::Finish>();
  });
}

}  // namespace tavro::engine
