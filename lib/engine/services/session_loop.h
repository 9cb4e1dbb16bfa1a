// What the listening thread runs of the session loop and model loading: loading the session's recognizers
// (and starting its translation), and the loop that turns live audio into caption events and commands. The
// session loop owns both; these are the interfaces the start-up calls them through.
//
// Both run on "tavro-listen" and must end soon after the stop flag rises: loads and waits poll it, so that
// dropping a session never waits for a load to finish.
#pragma once

#include <memory>
#include <optional>

#include "base/channel.h"
#include "base/error.h"
#include "engine/command.h"
#include "engine/context_store.h"
#include "engine/event.h"
#include "engine/pack_slot.h"
#include "engine/services/audio_input.h"
#include "engine/services/loading_status.h"
#include "engine/services/model_hold.h"
#include "engine/services/recognizer_set.h"
#include "engine/services/speakers.h"
#include "engine/services/warm_share.h"
#include "engine/shared_values.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"
class ReverseHold;     // "engine/other_side/reverse_hold.h"

// RecognitionLinks: the channel ends and shared values the listening thread holds.
struct RecognitionLinks {
  base::Sender<Event> events;
  base::Sender<Command> commands;                                // to the session's worker
  std::optional<base::Sender<SpeakerRequest>> speaker_requests;  // when the session labels speakers
  SharedFlag stop;
  SharedFlag finishing;  // the application asked the session to end
  SharedFlag paused;
  SharedFlag viewing;
  std::shared_ptr<PackSlot> pack_slot;
  std::shared_ptr<ContextStore> store;
  std::shared_ptr<SpeakerSlot> speaker_slot;
  std::shared_ptr<TranslationModelHold> model_hold;
  std::shared_ptr<LoadingStatus> loading;
};

// LoadedModels: what loading gives the session loop.
struct LoadedModels {
  RecognizerSet recognizers;
  std::shared_ptr<ReverseHold> reverse;  // the other side's check on its way or held; none: no check
};

class SessionLoop {
 public:
  virtual ~SessionLoop() = default;

  // models_load: loads the session's recognizers (on "tavro-recognizers" beside the translation model where
  // they fit) and starts its translation, which reaches the worker as Command::TranslatorReady. Uses what
  // `loan` holds and leaves there what it did not use. May replace `config` (a fallback recognizer). Fails
  // with the loading error; ends soon after links.stop rises (an error then is not reported).
  [[nodiscard]] virtual Result<LoadedModels> models_load(SessionConfig& config, RecognitionLinks& links,
                                                         std::optional<WarmLoan>& loan) = 0;

  // live_session_run: the session loop; returns when the stop or the finishing flag ends the session or the
  // input ends. `input` is none when the session starts paused or the capture did not open: the loop opens
  // one itself. Fails with the error that ended it; the session reports its message.
  [[nodiscard]] virtual Result<void> live_session_run(LoadedModels& models, SessionConfig& config,
                                                      RecognitionLinks& links, std::unique_ptr<AudioInput> input) = 0;
};

}  // namespace tavro::engine
