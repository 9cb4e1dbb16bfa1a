// What the session start-up hands the translation worker, the body of "tavro-translate" in sessions that
// translate, and the worker's entry point. The translation worker owns what it does with them; the start-up
// only builds the inputs.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "engine/command.h"
#include "engine/context_store.h"
#include "engine/event.h"
#include "engine/records/handover.h"
#include "engine/services/engine_starter.h"
#include "engine/services/model_hold.h"
#include "engine/services/notes.h"
#include "engine/services/pace_state.h"
#include "engine/services/refinement.h"
#include "engine/services/request_model.h"
#include "engine/services/retranslate_shared.h"
#include "engine/services/retranslation.h"
#include "engine/services/speakers.h"
#include "engine/services/thread_starter.h"
#include "engine/services/translation_models.h"
#include "engine/shared_values.h"
#include "translate/config/engine_config.h"

namespace tavro::engine {

// TranslationWorkerInputs: what the worker owns.
struct TranslationWorkerInputs {
  base::Receiver<Command> commands;                              // the session's one command channel
  std::optional<base::Receiver<SpeakerUpdate>> speaker_updates;  // when the session labels speakers
  bool consent_voices = false;                                   // the speaker settings' two display flags
  bool consent_names = false;
  PaceState pace;
  bool polite = false;  // the speak-to-type style the translations start in (SessionConfig::polite)
  std::unique_ptr<HandoverContent> handover;  // taken out of the configuration's slot
  TermTables terms;
  // The packs the glossary searches from the start (packs_in_use); the packs the session turns on join them.
  std::vector<translate::GlossaryPack> packs_in_use;
  EngineStarter engine_starter;  // starts the shared engine and keeps it in the session's model hold
  translate::EngineConfig model_config;
  std::optional<base::Sender<NotesInput>> notes;  // when the session runs a notes thread
  std::optional<RefineLink> refine_device;
  std::optional<RetranslateShared> recent_lines;  // the session's recent lines; none: lines are not filed
  std::array<std::vector<std::string>, 3> worker_lists;
  base::Sender<Event> events;
  SharedFlag stop;
  SharedFlag viewing;
  std::shared_ptr<ContextStore> store;
  std::shared_ptr<TranslationModelHold> model_hold;
  // What restarting a failed engine needs; without both the worker keeps the failure and reports it.
  std::shared_ptr<ThreadStarter> threads;
  std::shared_ptr<TranslationModels> translation;
  // The meeting work behind the application's requests and the idle slides and notes; each may be null,
  // and the requests it would serve are then answered as unavailable.
  std::shared_ptr<RequestModel> requests;
  std::shared_ptr<Retranslation> retranslation;
  std::shared_ptr<Slides> slides;
  std::shared_ptr<NotesWork> notes_work;
};

class TranslationWorker {
 public:
  virtual ~TranslationWorker() = default;

  // translation_worker: receives the session's commands and sends its events until the command channel
  // closes or the stop flag rises; releases everything it holds before it returns.
  virtual void translation_worker(TranslationWorkerInputs inputs) = 0;
};

}  // namespace tavro::engine
