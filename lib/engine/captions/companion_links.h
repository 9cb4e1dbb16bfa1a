// The caption worker's links to the two threads it starts on demand: "tavro-notes", started by the first
// TakeNotes, and "tavro-others", started by the first line of the other side's pair. Until a thread runs, what
// would go to it is kept (the notes items of the lines, the second glossary text) or dropped; once it runs the
// worker is the only sender on its channel, and closing the channel is what ends it.
//
//   notes_item_offer(notes, item);                        // kept until the thread runs, then sent
//   TAVRO_TRY(notes_link_start(notes, *context.notes_starter, context.glossary_text));
//   ...
//   caption_links_close(context.others, notes);           // at the worker's end: others first, then notes
//
// On the caption worker's thread; the links are the worker's.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/error.h"
#include "base/thread.h"
#include "engine/services/caption_worker.h"
#include "engine/services/notes.h"
#include "engine/threads/deferred_starters.h"

namespace tavro::engine {

// NotesLink: the link to "tavro-notes".
struct NotesLink {
  std::optional<base::Sender<NotesInput>> sender;  // once the thread runs
  std::vector<NotesInput::NotesItem> kept;         // the items of the lines before it ran, in arrival order
  std::optional<base::Thread> thread;
};

// notes_link_send: sends `input` when the link has a sender; otherwise, and when the send fails (the thread is
// gone), the message is dropped.
void notes_link_send(NotesLink& link, NotesInput input);

// notes_item_offer: a line's notes item: sent when the thread runs (a failed send drops it), kept otherwise.
void notes_item_offer(NotesLink& link, NotesInput::NotesItem item);

// notes_link_start: starts "tavro-notes" with `starter` on a new channel that holds first `glossary_text`, then
// every kept item in arrival order (the kept list is emptied); from then on the link sends straight to the
// thread. Fails with the starter's error (the thread did not start and the link stays without a sender).
[[nodiscard]] Result<void> notes_link_start(NotesLink& link, NotesStarter& starter, std::string_view glossary_text);

// others_line_send: sends the other side's line to "tavro-others", starting it first when the link has no
// sender: a new channel that holds the glossary text, then the pending second glossary text when there is one.
// Without a starter the line is dropped; a failed send drops it too. Fails with the starter's error.
[[nodiscard]] Result<void> others_line_send(OthersLink& link, OthersMessage::Line line, std::string_view glossary_text);

// caption_links_close: the end of both links, in this order: the other side's channel is closed and its thread
// joined, then the notes channel is closed and its thread joined. A thread that failed is joined all the same.
void caption_links_close(OthersLink& others, NotesLink& notes);

}  // namespace tavro::engine
