// The translation worker's idle units for the screen and the notes: the first slide, slides, a live notes
// pass and the notes' translation into the other language, taken in that order when no line waits. Slides
// and notes take turns while speech is quiet, so that neither starves the other.
//
//   IdleExtras extras;   // the worker's, kept between turns
//   if (!slides_and_notes_unit(extras, inputs, translator, slides, notes, events)) return end_loop();
//
// The worker's thread only; the slide and notes work block it while they ask the model.
#pragma once

#include <functional>
#include <string_view>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/records/session_translator.h"
#include "engine/services/request_model.h"
#include "engine/shared_values.h"

namespace tavro::engine {

// IdleExtras: the worker's flags for these units.
struct IdleExtras {
  bool slide_last = false;      // the last idle unit was a slide (cleared by a notes unit)
  bool line_done = false;       // a line was translated since the last idle unit (the worker sets it)
  bool partial_active = false;  // a partial is being drafted (the worker sets it; the notes translation clears it)
};

// IdleInputs: what the units read of the worker this turn. The caller runs them only with a translator, no
// restart running, no failure kept and no line waiting.
struct IdleInputs {
  base::SteadyTime now{};
  bool lines_held = false;  // held lines allow only the first slide
  bool live_extras = true;  // PaceState
  bool notes_on = false;    // PaceState
  bool behind = false;      // PaceState
  bool drafting = false;    // PaceState
  bool viewing = false;
  bool pending_partial = false;  // a partial waits to be drafted
  std::string_view glossary_text;
  std::string_view second_glossary_text;
  SharedFlag stop;
  NotesGiveWay give_way;               // the notes pass's stop test; may be empty
  std::function<bool()> line_waiting;  // a caption line waits in the worker's inbox; may be empty
};

// slides_and_notes_unit: runs the due units of this turn, in order. (1) The first slide, while the live
// extras are off: sent once, when one is ready. With lines held nothing more. (2) With the live extras on, a
// slide is considered while speech is quiet (no viewing, no pending or active partial) unless the last unit
// was a slide and notes work is due; while speech goes on, only when not viewing and a line was translated
// since the last unit. A considered slide that is due is translated, giving way to the stop flag and to a
// waiting caption line (`line_waiting`), and sent, and ends the turn. (3) A notes
// pass when the notes are on, the worker is not behind, not both drafting and a partial active, no partial
// pending, not viewing and notes are kept: when due, it runs at `now` with `give_way`, and its changed notes
// are sent. (4) The notes' translation
// under the same terms without a partial active: when due, one text translated with the two glossary texts,
// giving way to the stop flag and to waiting work (`give_way` eager), and sent once ready. Any unit clears
// `line_done`. False when an event could not be sent (the worker then ends).
bool slides_and_notes_unit(IdleExtras& extras, const IdleInputs& inputs, SessionTranslator& translator, Slides& slides,
                           NotesWork* notes, base::Sender<Event>& events);

}  // namespace tavro::engine
