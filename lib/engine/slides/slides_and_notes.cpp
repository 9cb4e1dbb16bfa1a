/*
 * Picks the work of one idle turn: the first slide, a slide translation, or notes work. The
 * conditions come from the inputs of the turn, while the flags in `extras` carry over and decide
 * whose turn it is. A translated slide ends the turn, but a notes pass may be followed by the
 * notes' translation. A false result means that an event could not be sent.
 */
#include "engine/slides/slides_and_notes.h"

#include <utility>

namespace tavro::engine {
namespace {

// The null test stands before `has_notes`, so a true result also lets the callers use `notes`
// without testing it again.
bool notes_allowed(const IdleInputs& in, const NotesWork* notes) {
  return in.notes_on && !in.behind && !in.pending_partial && !in.viewing && notes != nullptr && notes->has_notes();
}

bool pass_allowed(const IdleInputs& in, const IdleExtras& extras, const NotesWork* notes) {
  return notes_allowed(in, notes) && !(in.drafting && extras.partial_active);
}

bool translation_allowed(const IdleInputs& in, const IdleExtras& extras, const NotesWork* notes) {
  return notes_allowed(in, notes) && !extras.partial_active;
}

// No payload to send counts as success; only a failed send gives false.
bool send_slide(Slides& slides, SessionTranslator& translator, base::Sender<Event>& events) {
  if (auto slide = slides.take(translator)) return events.send(std::move(*slide)).has_value();
  return true;
}

}  // namespace

bool slides_and_notes_unit(IdleExtras& extras, const IdleInputs& in, SessionTranslator& translator, Slides& slides,
                           NotesWork* notes, base::Sender<Event>& events) {
  // Stands before the test for held lines, so those do not delay the first slide.
  if (!in.live_extras && !slides.first_sent()) {
    slides.set_first_sent();
    extras.line_done = false;
    if (!send_slide(slides, translator, events)) return false;
  }
  if (in.lines_held) return true;

  if (in.live_extras) {
    const bool quiet = !in.viewing && !in.pending_partial && !extras.partial_active;
    bool considered = false;
    if (quiet) {
      const bool notes_due = (pass_allowed(in, extras, notes) && notes->pass_due(in.now)) ||
                             (translation_allowed(in, extras, notes) && notes->translation_due(in.now));
      // With both kinds due, a slide sets `slide_last`, the next quiet turn skips slides and runs
      // the notes, and that clears it again. Without due notes, slides may follow one another.
      considered = !(extras.slide_last && notes_due);
    } else {
      // While speech goes on, each translated line allows at most one slide, since the slide
      // clears `line_done`.
      considered = !in.viewing && extras.line_done;
    }
    if (considered && slides.due(in.now, !quiet)) {
      const SharedFlag& stop = in.stop;
      const std::function<bool()>& waiting = in.line_waiting;
      // `waiting` may be empty, so it is tested before it is called.
      slides.translate(translator, in.now, [&stop, &waiting] { return flag_is_set(stop) || (waiting && waiting()); });
      extras.slide_last = true;
      extras.line_done = false;
      return send_slide(slides, translator, events);
    }
  }

  if (pass_allowed(in, extras, notes) && notes->pass_due(in.now)) {
    extras.line_done = false;
    extras.slide_last = false;
    if (auto changed = notes->pass(translator, in.glossary_text, in.now, in.give_way)) {
      if (!events.send(Event::Notes{.notes = std::move(*changed)})) return false;
    }
  }
  // Not an alternative to the pass: both can run in one turn, each under its own terms.
  if (translation_allowed(in, extras, notes) && notes->translation_due(in.now)) {
    extras.line_done = false;
    extras.slide_last = false;
    extras.partial_active = false;
    const SharedFlag& stop = in.stop;
    const NotesGiveWay& give_way = in.give_way;
    // Asks `give_way` with true each time, where the pass hands the function on and leaves the
    // argument to the notes work.
    notes->translate(translator, in.glossary_text, in.second_glossary_text, in.now,
                     [&stop, &give_way] { return flag_is_set(stop) || (give_way && give_way(true)); });
    if (auto translated = notes->take_translation()) {
      if (!events.send(std::move(*translated))) return false;
    }
  }
  return true;
}

}  // namespace tavro::engine
