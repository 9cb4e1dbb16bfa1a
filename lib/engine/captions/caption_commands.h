// The caption worker's handling of one command, by variant. A finished line is published (caption_line.h);
// the glossary texts, the condensed flag, the speakers' names and consent and the names listened for are kept;
// notes go to the notes thread, which the first TakeNotes starts; the requests that need a translation model
// get their fixed refusals at once (the recall is empty, the question unavailable, the reply fails, and a line
// has no stronger model), except a heard-language correction in a session with a pack, which runs on a thread of
// its own. The commands of the translation worker alone are dropped.
//
//   auto going_on = caption_handle(std::move(command), work, events, clock);
//   if (!going_on) return fail_worker(going_on.error());   // a thread the worker needs could not start
//   if (!*going_on) return end();                          // the application no longer receives events
//
// On the caption worker's thread.
#pragma once

#include <string_view>

#include "base/channel.h"
#include "base/clock.h"
#include "base/error.h"
#include "engine/captions/caption_work.h"
#include "engine/command.h"
#include "engine/event.h"

namespace tavro::engine {

// kCaptionReplyText: the failure of a reply in a session that runs no translation worker.
inline constexpr std::string_view kCaptionReplyText = "same-language captions load no translation model";

// caption_handle: handles `command`: Line (caption_line); GlossaryText (to the notes thread, to the other side's
// thread when it runs, into the glossary with a pack, and kept); SecondGlossaryText (to the other side's thread,
// or kept for it until it runs; with a pack also into the glossary, and kept); Condensed (kept with a pack);
// NameSpeaker; ParticipantNames (the names listened for); Recall (an empty recall); Ask (the question's first
// 300 characters, "unavailable"); Reply (kCaptionReplyText); SpeakToType ("forgotten" for each line);
// Retranslate ("no-stronger-model"); RetranslateText (as Retranslate without a pack, else the heard-language
// correction); Consent; Finish (the notes thread is told to stop; without one, or when it is gone, final notes
// with empty content); TakeNotes (the notes thread updates now, or is started; nothing in a session without
// notes). Every other command is dropped. True to go on; false when an event of the table could not
// be sent; an error, fatal to the worker, when a thread it needs could not start.
[[nodiscard]] Result<bool> caption_handle(Command command, CaptionWork& work, base::Sender<Event>& events,
                                          base::Clock& clock);

}  // namespace tavro::engine
