// What the session start-up hands the caption worker, the body of "tavro-transcribe" in sessions that run no
// translation worker (translation off, or an application-provided recognizer), and the worker's entry point.
// The caption work owns what it does with them; the start-up only builds the context.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/thread.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/services/deferred_start.h"
#include "engine/services/other_side.h"
#include "engine/services/refinement.h"
#include "engine/services/retranslate_shared.h"
#include "engine/services/speakers.h"
#include "engine/services/thread_starter.h"
#include "engine/shared_values.h"
#include "translate/glossary/glossary.h"
#include "translate/glossary/jargon.h"
#include "translate/model.h"
#include "translate/packs/language_pack.h"
#include "translate/requests/engine_backend.h"

namespace tavro::engine {

// ModelChat: one chat request on the session's translation model, at most `max_tokens` answer tokens; the
// answer or the model's error. Copies share the model; any thread (requests wait their turn in the engine).
using ModelChat =
    std::function<translate::TextResult(std::span<const translate::ChatMessage> messages, std::int32_t max_tokens)>;

// OthersLink: the link to "tavro-others", started on the first line that needs it.
struct OthersLink {
  std::optional<base::Sender<OthersMessage>> sender;   // once the thread runs
  std::optional<std::string> pending_second_glossary;  // kept for the thread while it does not run
  std::optional<base::Thread> thread;
  std::optional<OthersStarter> starter;  // none: the session takes no other side's lines
};

// CaptionContext: what the caption worker owns for its whole life.
struct CaptionContext {
  // The session's pack, when its lines get a draft translation; none in a same-language session.
  std::optional<translate::LanguagePack> pack;
  ModelChat translation_model;   // with a pack: the session's translation model
  translate::Glossary glossary;  // the translator set-up's glossary, kept in step with the glossary texts
  std::string default_language;  // the language of a line that names none
  bool condensed = false;        // condensed captions (with a pack)
  std::string glossary_text;
  std::string second_glossary_text;
  std::vector<std::string> called_names;  // the names listened for in the lines
  std::shared_ptr<const translate::JargonTable> jargon = std::make_shared<const translate::JargonTable>();
  SharedFlag viewing = make_flag(false);   // the application's viewing mode, switched through the Controls
  std::optional<RefineLink> refine;        // the device refinement, when it runs
  std::deque<std::string> recent_sources;  // the sources of the last two lines handed to refinement
  OthersLink others;
  std::optional<NotesStarter> notes_starter;  // none: the session takes no notes
  RetranslateShared recent = retranslate_shared_new({}, false);
  std::shared_ptr<ThreadStarter> threads = system_thread_starter();  // for the correction threads
};

class CaptionWorker {
 public:
  virtual ~CaptionWorker() = default;

  // caption_worker_run: receives the session's commands and sends its events until the shutdown flag rises,
  // the command channel closes or the application stops receiving events; then closes the links to the
  // threads it started and joins them, the other side's first, then the notes. `speaker_labels` is the speakers
  // thread's output (none without one); naming is on while both `naming_voices` and `naming_names` are.
  virtual void caption_worker_run(base::Receiver<Command> work,
                                  std::optional<base::Receiver<SpeakerUpdate>> speaker_labels, bool naming_voices,
                                  bool naming_names, CaptionContext context, base::Sender<Event> events,
                                  SharedFlag stop) = 0;
};

}  // namespace tavro::engine
