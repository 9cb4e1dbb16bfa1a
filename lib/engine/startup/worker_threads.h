// The role functions of the session's two workers: what "tavro-translate" and "tavro-transcribe" run. Each
// calls its worker under the panic guard (run_role): a worker that throws raises the session's stop flag and
// leaves exactly one failed status, "internal error in translation: ..." or "internal error in captions: ...".
// When the worker returns, the thread ends and releases everything it held.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/controls.h"
#include "engine/services/caption_worker.h"
#include "engine/services/translation_worker.h"

namespace tavro::engine {

// TranslationThreadInputs: what "tavro-translate" owns: the worker's inputs and the route of notes requests,
// which Controls reach only while this thread runs.
struct TranslationThreadInputs {
  std::shared_ptr<TranslationWorker> worker;
  TranslationWorkerInputs inputs;
  std::shared_ptr<NotesRoute> notes_route;
};

// CaptionThreadInputs: what "tavro-transcribe" owns: the worker's arguments.
struct CaptionThreadInputs {
  std::shared_ptr<CaptionWorker> worker;
  base::Receiver<Command> work;
  std::optional<base::Receiver<SpeakerUpdate>> speaker_labels;
  bool naming_voices = false;
  bool naming_names = false;
  CaptionContext context;
  base::Sender<Event> events;
  SharedFlag stop;
};

// translation_thread_main: TranslationWorker::translation_worker under the guard, with role `role`
// ("translation").
void translation_thread_main(std::string_view role, TranslationThreadInputs inputs);

// caption_thread_main: CaptionWorker::caption_worker_run under the guard, with role `role` ("captions").
void caption_thread_main(std::string_view role, CaptionThreadInputs inputs);

}  // namespace tavro::engine
