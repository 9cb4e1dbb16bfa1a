#include "engine/threads/deferred_starters.h"

#include <utility>

#include "engine/threads/thread_names.h"

namespace tavro::engine {

NotesStarter notes_thread_starter(std::shared_ptr<ThreadStarter> threads, std::shared_ptr<Notes> notes,
                                  SessionConfig config, base::Sender<Event> events, SharedFlag stop, NotesPace pace) {
  // Shared so that the starter stays copyable; only the one start moves out of it.
  auto inputs = std::make_shared<NotesThreadInputs>(NotesThreadInputs{
      .config = std::move(config), .events = std::move(events), .stop = std::move(stop), .pace = pace});
  return NotesStarter([threads = std::move(threads), notes = std::move(notes),
                       inputs](base::Receiver<NotesInput> input) -> Result<base::Thread> {
    inputs->pack = inputs->config.pack;
    inputs->input = std::move(input);
    auto body = [notes, owned = std::move(*inputs)]() mutable { notes->notes_thread_main(std::move(owned)); };
    return start_thread_or_fail(*threads, kNotesThread, kNotesStartFailed, std::move(body));
  });
}

OthersStarter others_thread_starter(std::shared_ptr<ThreadStarter> threads, std::shared_ptr<OtherSide> others,
                                    SessionConfig config, base::Sender<Event> events,
                                    std::shared_ptr<TranslationModelHold> model_hold, SharedFlag stop) {
  auto inputs = std::make_shared<OthersThreadInputs>(OthersThreadInputs{.config = std::move(config),
                                                                        .events = std::move(events),
                                                                        .model_hold = std::move(model_hold),
                                                                        .stop = std::move(stop)});
  return OthersStarter([threads = std::move(threads), others = std::move(others),
                        inputs](base::Receiver<OthersMessage> input) -> Result<base::Thread> {
    inputs->input = std::move(input);
    auto body = [others, owned = std::move(*inputs)]() mutable { others->others_thread_main(std::move(owned)); };
    return start_thread_or_fail(*threads, kOthersThread, kOthersStartFailed, std::move(body));
  });
}

}  // namespace tavro::engine
