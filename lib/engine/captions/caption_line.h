// A finished line on the caption worker: its text and language are decided (a draft translation when the session
// has a pack, else the text as heard), asides, jargon and names called are found (not while viewing), its speaker
// is waited for (at most 500 ms), and it is published with its companion events (the speaker's self-given name,
// the name called, the labels decided meanwhile). It goes to the notes (kept until their thread runs), into the
// recent lines and to device refinement (sessions with a pack), or to the other side's thread (sessions without a
// pack, for a line of another pair).
//
//   auto going_on = caption_line(line, work, events, clock);
//   if (!going_on) return fail_worker(going_on.error());   // the other side's thread could not start
//   if (!*going_on) return end();                          // the application no longer receives events
//
// On the caption worker's thread; the draft translation and the speaker wait block it.
#pragma once

#include <optional>

#include "base/channel.h"
#include "base/clock.h"
#include "base/error.h"
#include "engine/captions/caption_work.h"
#include "engine/command.h"
#include "engine/event.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// draft_pack: the built-in pack of a line's pair code; none without one or for a code that is not one of the
// fourteen pairs.
std::optional<translate::LanguagePack> draft_pack(const FinishedLine& line);

// caption_line: publishes `line`. True when the worker goes on; false when the line or the labelled event could
// not be sent; an error (fatal to the worker) when the other side's thread could not start. The record:
// translated (the line names no language of its own and the session has a pack; the pack is the line's draft
// pack, else the session's): translate_checked's text, numbers, negation and untranslated marks with the term
// mentions of the glossary text, or an empty target and the failure's text; otherwise the text itself, both codes
// the line's own language, else its draft pack's source, else the session's default language. Latency runs from
// the line's capture. An aside (never while viewing) has no unsure words, mentions or negation mark and goes
// neither to the notes nor to refinement; the notes get a line whose unsure words weigh at most 0.4 of it.
[[nodiscard]] Result<bool> caption_line(const FinishedLine& line, CaptionWork& work, base::Sender<Event>& events,
                                        base::Clock& clock);

}  // namespace tavro::engine
