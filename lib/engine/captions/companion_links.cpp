#include "engine/captions/companion_links.h"

#include <string>
#include <utility>

#include "engine/threads/engine_thread.h"

namespace tavro::engine {
namespace {

// replace_thread: a newer thread's handle takes the place of an older one, which is let go to the engine's owner
// of such threads, not waited for here.
void replace_thread(std::optional<base::Thread>& held, base::Thread thread) {
  if (held && held->joinable()) loose_threads_adopt(std::move(*held));
  held = std::move(thread);
}

void close_and_join(auto& sender, std::optional<base::Thread>& thread) {
  sender.reset();
  if (thread && thread->joinable()) thread->join();
  thread.reset();
}

}  // namespace

void notes_link_send(NotesLink& link, NotesInput input) {
  if (link.sender) (void)link.sender->send(std::move(input));
}

void notes_item_offer(NotesLink& link, NotesInput::NotesItem item) {
  if (!link.sender) {
    link.kept.push_back(std::move(item));
    return;
  }
  (void)link.sender->send(NotesInput{std::move(item)});
}

Result<void> notes_link_start(NotesLink& link, NotesStarter& starter, std::string_view glossary_text) {
  auto [input, input_rx] = base::unbounded_channel<NotesInput>();
  // Queued before the thread exists: nothing it reads can come before them.
  (void)input.send(NotesInput{NotesInput::GlossaryText{std::string(glossary_text)}});
  for (NotesInput::NotesItem& item : link.kept) (void)input.send(NotesInput{std::move(item)});
  link.kept.clear();
  base::Thread thread = TAVRO_TRY(starter.start(std::move(input_rx)));
  replace_thread(link.thread, std::move(thread));
  link.sender = std::move(input);
  return {};
}

Result<void> others_line_send(OthersLink& link, OthersMessage::Line line, std::string_view glossary_text) {
  if (!link.sender) {
    if (!link.starter) return {};
    auto [input, input_rx] = base::unbounded_channel<OthersMessage>();
    (void)input.send(OthersMessage{OthersMessage::GlossaryText{std::string(glossary_text)}});
    if (link.pending_second_glossary) {
      (void)input.send(OthersMessage{OthersMessage::SecondGlossaryText{std::move(*link.pending_second_glossary)}});
      link.pending_second_glossary.reset();
    }
    base::Thread thread = TAVRO_TRY(link.starter->start(std::move(input_rx)));
    replace_thread(link.thread, std::move(thread));
    link.sender = std::move(input);
  }
  (void)link.sender->send(OthersMessage{std::move(line)});
  return {};
}

void caption_links_close(OthersLink& others, NotesLink& notes) {
  close_and_join(others.sender, others.thread);
  close_and_join(notes.sender, notes.thread);
}

}  // namespace tavro::engine
