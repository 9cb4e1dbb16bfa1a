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

// queue_all_quiet: gives way when the queue holds any command that is not quiet (is_quiet).
bool queue_all_quiet(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop);

// queue_only_quiet: with `drafts_pass` false as queue_all_quiet; with it true gives way only for a command that
// is neither quiet nor Partial nor Retract.
bool queue_only_quiet(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                      bool drafts_pass);

// queue_has_line_work: gives way when the queue holds line work (is_line_work): a Line, a Retract, or a
// LineDraft with a text.
bool queue_has_line_work(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop);

// deadline_or_stop: gives way when the stop flag has risen or `deadline` has passed on `clock`; the two entry
// points differ only in the order of their arguments.
bool deadline_or_stop(const SharedFlag& stop, base::SteadyTime deadline, const base::Clock& clock);
bool deadline_or_stop(base::SteadyTime deadline, const SharedFlag& stop, const base::Clock& clock);

// queue_has_non_quiet: with `mode` 1 gives way when the queue holds a command outside the allowed class: the
// quiet commands when `strict`, the quiet commands with Partial and Retract when not. With any other mode
// only the stop flag gives way (nothing is drained).
bool queue_has_non_quiet(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                         std::uint8_t mode, bool strict);

// queue_has_line_or_end: with `mode` 1 gives way when the queue holds a Line, an Ask or a Finish. With any
// other mode only the stop flag gives way (nothing is drained).
bool queue_has_line_or_end(PendingCommands& pending, base::Receiver<Command>& commands, const SharedFlag& stop,
                           std::uint8_t mode);

}  // namespace tavro::engine
