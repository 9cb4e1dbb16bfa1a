// Loading the translation model of a session: the engine (the shared one of the session's translation
// configuration, or a private one), kept in the session's model hold and, with a warm-up share, in the share
// too so that it outlives the session for the keep duration; and the session translator around it that the
// translation worker installs (Command::TranslatorReady).
//
//   TranslationLoadServices services{.translation = translation};
//   auto go_on = translation_handover(config, links, services);   // loads and sends TranslatorReady
//   if (!go_on) return std::unexpected(go_on.error());             // Unavailable "translation server: ..."
//   if (!*go_on) return stopped();
//
// Runs on the thread that loads the session's models; a stop ends it as Cancelled, never Failed, and
// releases whatever it obtained.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "base/channel.h"
#include "base/error.h"
#include "engine/event.h"
#include "engine/models/loaded_translator.h"
#include "engine/services/model_hold.h"
#include "engine/services/session_loop.h"
#include "engine/services/translation_models.h"
#include "engine/session_config.h"
#include "engine/shared_values.h"
#include "engine/translation_restart/translation_restart.h"
#include "translate/requests/engine_backend.h"
#include "translate/translation_error.h"

namespace tavro::engine {

// BackendMaker: the backend of a session translator over `engine`: the device engine and, where the
// application has one, the cloud translator with the session's boost routes; fails with an error whose message
// the load reports.
using BackendMaker = std::function<Result<std::unique_ptr<translate::EngineBackend>>(
    const RunningModelRef& engine, const SessionConfig& config, base::Sender<Event>& events)>;

// PrivateEngineStart: starts an engine of `config` that no other user finds; Stopped when `stop` rose.
using PrivateEngineStart = std::function<std::expected<RunningModelRef, translate::TranslationError>(
    const translate::EngineConfig& config, const SharedFlag& stop)>;

// TranslationLoadServices: what loading the translation model uses.
struct TranslationLoadServices {
  std::shared_ptr<TranslationModels> translation;  // the shared engines; none: nothing is loaded
  // private_engine: for engine_sharing kPrivateEngine without a warm-up share. None: the shared engine.
  PrivateEngineStart private_engine;
  // backend: none: the device engine with the configuration's cloud part (cloud_translator_build).
  BackendMaker backend;
};

// TranslatorLoad: how loading the session translator ended.
struct TranslatorLoad {
  struct Loaded {
    std::unique_ptr<LoadedTranslator> translator;
  };
  std::variant<Loaded, EngineLoad::Failed, EngineLoad::Cancelled> result;
};

// session_translator_build: the Translator of the session's pair over `backend`: a new glossary in its
// looser mode exactly when the heard language is "ko" (the code itself), with the configuration's two term
// texts and its session names. Fails with Unsupported "no language pack serves {source}-{target}" when the
// built-in table has none for the pair.
[[nodiscard]] Result<std::unique_ptr<LoadedTranslator>> session_translator_build(
    const SessionConfig& config, std::unique_ptr<translate::EngineBackend> backend);

// translation_model_load: obtains the engine (private for kPrivateEngine without a warm-up share, else the
// shared one), keeps it in `slot` (the session's one user of it; dropping the session releases it), keeps it
// in the warm-up share when the configuration has one, and builds the session translator; a backend with a
// route table has its fast-device flag set from the configuration's speed class, when it carries one (on for
// "real-time" alone). Cancelled when
// `stop` rose before, during or right after the engine's start (the engine is released again); Failed with
// the engine error's display text and kind (translate::to_error's), or the backend's or
// session_translator_build's message and kind.
TranslatorLoad translation_model_load(const SessionConfig& config, base::Sender<Event>& events,
                                      TranslationModelHold& slot, const SharedFlag& stop,
                                      const TranslationLoadServices& services);

// translation_handover: translation_model_load with the session's links, the loaded translator sent to the
// worker as Command::TranslatorReady (dropped when the worker is gone). A failed load is its failure's kind and
// text (an engine that did not start is Unavailable: a restart or another configuration may serve; a pair
// without a pack stays Unsupported); false when the load was cancelled or the stop flag is up
// after the hand-over; true when loading may go on.
[[nodiscard]] Result<bool> translation_handover(const SessionConfig& config, RecognitionLinks& links,
                                                const TranslationLoadServices& services);

// TranslationLoader: loads and hands over the translation model of a session whose recognizers come from
// elsewhere (lent by the warm-up share); the answer is translation_handover's.
using TranslationLoader = std::function<Result<bool>(SessionConfig&, RecognitionLinks&)>;

// session_translation_loader: translation_handover with `services` for a session that translates; true at
// once, loading nothing, for one with translation off or without engines.
TranslationLoader session_translation_loader(TranslationLoadServices services);

}  // namespace tavro::engine
