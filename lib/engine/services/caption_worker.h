// What the session start-up hands the caption worker, the body of "tavro-transcribe" in sessions that do not
// translate (translation off, or an application-provided recognizer), and the worker's entry point. The
// caption work owns what it does with them.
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
#include "engine/services/refinement.h"
#include "engine/services/speakers.h"
#include "engine/services/translation_engine.h"
#include "engine/shared_values.h"
#include "engine/startup/deferred_starters.h"
#include "translate/glossary/glossary.h"

namespace tavro::engine {

// CaptionWorkerInputs: what the worker owns.
struct CaptionWorkerInputs {
  base::Sender<Event> events;
  base::Receiver<Command> commands;                              // the session's one command channel
  std::optional<base::Receiver<SpeakerUpdate>> speaker_updates;  // when the session labels speakers
  SharedFlag stop;
  bool consent_voices = false;  // the speaker settings' two display flags
  bool consent_names = false;
  std::optional<translate::Glossary> glossary;  // with an application-provided recognizer
  bool glossary_flag = false;
  std::optional<TermTables> terms;              // with an application-provided recognizer
  std::optional<NotesStarter> notes_starter;    // with translation off and no such recognizer
  std::optional<OthersStarter> others_starter;  // besides, when the session takes the other side's lines
  std::optional<base::Sender<RefineJob>> refine_device;
  std::array<std::vector<std::string>, 3> worker_lists;
  std::shared_ptr<ContextStore> store;
};

class CaptionWorker {
 public:
  virtual ~CaptionWorker() = default;

  // caption_worker_run: receives the session's commands and sends its events until the stop flag rises or
  // the command channel closes; joins the notes and other-side threads it started before it returns.
  virtual void caption_worker_run(CaptionWorkerInputs inputs) = 0;
};

}  // namespace tavro::engine
