// One pass of the live notes on the translation worker, between two translations, for sessions whose
// worker keeps the notes itself.
//
//   if (auto notes = notes_pass(keeper, {.cancel = give_way}, clock)) (void)events.send(Event{Event::Notes{*notes}});
#pragma once

#include <cstdint>
#include <optional>

#include "base/clock.h"
#include "engine/services/notes_content.h"
#include "engine/services/notes_keeper.h"

namespace tavro::engine {

// kEarlyNotesPasses: the passes that count as early ones.
inline constexpr std::uint32_t kEarlyNotesPasses = 3;

// notes_pass: one notes_step now, its options' early_pass set while fewer than kEarlyNotesPasses passes are
// done. A copy of the notes when the step answered with a change; none when it was cancelled or changed
// nothing. The step's texts are dropped either way.
std::optional<LiveNotes> notes_pass(NotesKeeper& keeper, NotesStepOptions options, const base::Clock& clock);

}  // namespace tavro::engine
