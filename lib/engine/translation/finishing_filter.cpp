/*
 * Sets one-way marks in the caller's filter as ending commands arrive, uses them to swallow work
 * that has become moot, and reads them again, with the time, to tell when waiting is over.
 */
#include "engine/translation/finishing_filter.h"

namespace tavro::engine {

Filtered finishing_filter(FinishingFilter& filter, const Command& command, base::Sender<Event>& events,
                          base::SteadyTime now) {
  if (command.is<Command::Finish>()) {
    if (!filter.finish_at) filter.finish_at = now;
    return Filtered::Handled;
  }
  if (command.is<Command::RecognitionEnded>()) {
    filter.recognition_ended = true;
    return Filtered::Handled;
  }
  if (command.is<Command::ExtendFinish>()) {
    filter.extended = true;
    return Filtered::Handled;
  }
  if (const auto* line = std::get_if<Command::Line>(&command.value)) {
    // Finish alone does not stop lines: until recognition ends, the last ones still go to the
    // caller during the grace.
    if (!filter.recognition_ended) return Filtered::NotHandled;
    (void)events.send(Event{Event::Discard{.id = line->line.line_id}});
    return Filtered::Handled;
  }
  if (command.is<Command::Partial>() || command.is<Command::LineDraft>()) {
    return filter.finish_at ? Filtered::Handled : Filtered::NotHandled;
  }
  return Filtered::NotHandled;
}

bool finish_grace_over(const FinishingFilter& filter, base::SteadyTime now) {
  if (!filter.finish_at) return false;
  // Tested only after finish_at, so recognition ending without a Finish does not wind anything
  // down.
  if (filter.recognition_ended) return true;
  // The cast drops the fraction: 7999 ms counts as 7 s, short of the 8 s grace.
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - *filter.finish_at);
  return waited >= (filter.extended ? kLongerFinishGrace : kFinishGrace);
}

}  // namespace tavro::engine
