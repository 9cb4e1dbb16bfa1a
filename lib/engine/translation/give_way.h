// The give-way tests of a worker's long model calls: a call asks one of these between steps and gives way
// ("true") as soon as work of the named kind waits, or the session is stopping.
//
// The worker keeps the commands it has received but not handled yet in its own queue, in arrival order. Each
// test first answers "give way" when the stop flag has risen; otherwise it moves every command waiting in the
// channel into the queue (without blocking) and looks at the queue.
//
//   PendingCommands pending;
//   model.generate(chat, 300, sink, [&] { return queue_has_line_work(pending, commands, stop); });
//   while (!pending.empty()) handle(take_front(pending));
#pragma once

#include <cstdint>
#include <deque>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/shared_values.h"

namespace tavro::engine {

using PendingCommands = std::deque<Command>;

// drain_commands: moves every command waiting in `commands` to the back of `pending`, without blocking.
void drain_commands(PendingCommands& pending, base::Receiver<Command>& commands);

// DraftWork: whether draft work (a Partial or a Retract) counts as a command to give way to.
enum class DraftWork : std::uint8_t { Counts, Passes };

// queue_has_non_quiet: gives way when the queue holds a command that is not quiet (is_quiet); with
// DraftWork::Passes, draft work does not count either.
bool queue_has_non_quiet(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                         DraftWork drafts = DraftWork::Counts);

// queue_has_non_quiet_in_mode: with `mode` 1 as queue_has_non_quiet. With any other mode only the stop flag
// gives way (nothing is drained).
bool queue_has_non_quiet_in_mode(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                                 std::uint8_t mode, DraftWork drafts);

// queue_has_line_work: gives way when the queue holds line work (is_line_work): a Line, a Retract, or a
// LineDraft with a text.
bool queue_has_line_work(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop);

// queue_has_line_or_end: with `mode` 1 gives way when the queue holds a Line, an Ask or a Finish. With any
// other mode only the stop flag gives way (nothing is drained).
bool queue_has_line_or_end(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                           std::uint8_t mode);

}  // namespace tavro::engine
