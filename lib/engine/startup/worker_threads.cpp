/*
 * Runs each of the two workers inside run_role and moves the owned inputs into the worker's call.
 */
#include "engine/startup/worker_threads.h"

#include <utility>

#include "engine/threads/role_guard.h"

namespace tavro::engine {

void translation_thread_main(std::string_view role, TranslationThreadInputs inputs) {
  // Both are copied out first: the call below moves `inputs.inputs` away, while run_role still
  // needs them to report a throw.
  base::Sender<Event> events = inputs.inputs.events;
  SharedFlag stop = inputs.inputs.stop;
  run_role(role, events, stop, [&] { inputs.worker->translation_worker(std::move(inputs.inputs)); });
}

void caption_thread_main(std::string_view role, CaptionThreadInputs inputs) {
  base::Sender<Event> events = inputs.events;
  SharedFlag stop = inputs.stop;
  run_role(role, events, stop, [&] {
    inputs.worker->caption_worker_run(std::move(inputs.work), std::move(inputs.speaker_labels), inputs.naming_voices,
                                      inputs.naming_names, std::move(inputs.context), std::move(inputs.events),
                                      inputs.stop);
  });
}

}  // namespace tavro::engine
