// The services a live session is built with: the thread starter and the parts of the engine and its
// neighbours that the start-up hands work to. The application (the engine host) fills it with the real
// parts; tests fill it with the fakes of "engine/testing/fake_services.h".
//
// Which ones a session needs depends on its configuration; live_session_start refuses a configuration
// whose needed service is missing.
#pragma once

#include <memory>

#include "engine/services/audio_input.h"
#include "engine/services/boost.h"
#include "engine/services/caption_worker.h"
#include "engine/services/notes.h"
#include "engine/services/other_side.h"
#include "engine/services/refinement.h"
#include "engine/services/session_loop.h"
#include "engine/services/speakers.h"
#include "engine/services/thread_starter.h"
#include "engine/services/translation_models.h"
#include "engine/services/translation_worker.h"

namespace tavro::engine {

struct EngineServices {
  std::shared_ptr<ThreadStarter> threads = system_thread_starter();
  std::shared_ptr<SessionLoop> session_loop;              // always needed
  std::shared_ptr<TranslationModels> translation;         // always needed
  std::shared_ptr<TranslationWorker> translation_worker;  // sessions that translate
  std::shared_ptr<CaptionWorker> caption_worker;          // sessions that do not
  std::shared_ptr<Speakers> speakers;                     // sessions with speaker settings
  std::shared_ptr<Boost> boost;                           // sessions with an application recognizer; else optional
  std::shared_ptr<AudioCapture> audio;                    // none: the session loop opens the input itself
  std::shared_ptr<Refinement> refinement;                 // none: no device-side refinement
  std::shared_ptr<Notes> notes;                           // none: live notes are not available
  std::shared_ptr<OtherSide> other_side;                  // none: no thread for the other side's lines
};

}  // namespace tavro::engine
