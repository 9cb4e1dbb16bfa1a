// Restarting the shared translation engine in the background after it failed ("tavro-translate-restart"):
// three attempts, after 0 s, 2 s and 8 s, each published in the session's model hold once it succeeds. A
// stop ends the waits within 50 ms.
//
//   auto outcome = translation_engine_restart(get, *translation, *slot, error, stop, base::system_clock());
//   if (auto* loaded = std::get_if<EngineLoad::Loaded>(&outcome.result)) install(loaded->engine);
#pragma once

#include <array>
#include <expected>
#include <functional>
#include <string>
#include <variant>

#include "base/clock.h"
#include "base/error.h"
#include "engine/services/model_hold.h"
#include "engine/services/translation_models.h"
#include "engine/shared_values.h"
#include "translate/translation_error.h"

namespace tavro::engine {

// The waits before each attempt, and how often a wait looks at the stop flag.
inline constexpr std::array<base::Duration, 3> kRestartWaits = {std::chrono::seconds(0), std::chrono::seconds(2),
                                                                std::chrono::seconds(8)};
inline constexpr base::Duration kRestartPoll = std::chrono::milliseconds(50);

// EngineLoad: how loading or restarting an engine ended.
struct EngineLoad {
  struct Loaded {
    RunningModelRef engine;
  };
  struct Failed {
    std::string error;  // the engine error's display text
    // kind: the failure's code; what a restart can do about it (Unsupported and InvalidInput fail again).
    ErrorKind kind = ErrorKind::Unavailable;
  };
  struct Cancelled {};
  std::variant<Loaded, Failed, Cancelled> result;
};

// EngineGetter: starts or joins the engine once (the session's engine configuration and options inside).
using EngineGetter = std::function<std::expected<RunningModelRef, translate::TranslationError>()>;

// translation_engine_restart: up to three attempts of `get`, each after its wait on `clock`. Loaded with the
// engine once one succeeds (kept in `slot` and warmed with `warm_up`, when given, which may be slow); Failed
// with the last attempt's display text and kind (translate::to_error's) after three failures; Cancelled when `stop`
// rises during a wait or an attempt, or `get` was stopped — an engine obtained then is released again. `last_error` is
// the failure that made the restart start.
EngineLoad translation_engine_restart(const EngineGetter& get, TranslationModels& translation,
                                      TranslationModelHold& slot, std::string last_error, const SharedFlag& stop,
                                      base::Clock& clock,
                                      const std::function<void(const RunningModelRef&)>& warm_up = {});

}  // namespace tavro::engine
