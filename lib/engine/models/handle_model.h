// The shared engine as the translation subsystem hands it out: the engine reference the session start-up
// passes around carries the subsystem's EngineHandle, from which a session translator's backend is made.
//
//   RunningModelRef engine = std::make_shared<HandleModel>(std::move(*handle));
//   auto backend = handle_engine_backend(engine);   // an EngineBackend over a copy of the handle
#pragma once

#include <memory>
#include <utility>

#include "base/error.h"
#include "engine/services/translation_models.h"
#include "translate/requests/engine_backend.h"
#include "translate/requests/shared_engine.h"

namespace tavro::engine {

// HandleModel: a running shared engine and the handle that keeps it.
class HandleModel final : public RunningModel {
 public:
  explicit HandleModel(translate::EngineHandle handle) : handle(std::move(handle)) {}
  translate::EngineHandle handle;
};

// handle_engine_backend: a device-only backend over a copy of the engine's handle; fails with Internal "the
// translation engine carries no model handle" for any other kind of engine.
[[nodiscard]] inline Result<std::unique_ptr<translate::EngineBackend>> handle_engine_backend(
    const RunningModelRef& engine) {
  auto* held = dynamic_cast<HandleModel*>(engine.get());
  if (held == nullptr) return fail(ErrorKind::Internal, "the translation engine carries no model handle");
  return std::make_unique<translate::EngineBackend>(held->handle);
}

}  // namespace tavro::engine
