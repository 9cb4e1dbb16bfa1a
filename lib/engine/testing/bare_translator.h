// Test support: a Translator of a language pair over an engine handle whose model record a test fills in
// itself (device, fallback reason, a model in this process), with no server started and no request sent.
//
//   auto server = std::make_shared<translate::ServerHandle>();
//   server->model_name = "small";
//   translate::Translator translator = bare_translator(server, clock);
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/clock.h"
#include "translate/glossary/glossary.h"
#include "translate/packs/language_pack.h"
#include "translate/requests/engine_backend.h"
#include "translate/requests/shared_engine.h"
#include "translate/server/server_handle.h"
#include "translate/translator.h"

namespace tavro::engine::testing {

inline translate::Translator bare_translator(std::shared_ptr<translate::ServerHandle> server, base::Clock& clock,
                                             std::string_view pair = "en-ko") {
  auto engine = std::make_shared<translate::SharedEngine>(translate::EngineConfig{}, translate::ModelStarter{}, clock);
  translate::EngineHandle handle(std::move(engine), std::move(server), 1, translate::UserKind::Session);
  return translate::Translator(*translate::pack_by_code(pair), translate::glossary_new(),
                               std::make_unique<translate::EngineBackend>(std::move(handle), clock));
}

}  // namespace tavro::engine::testing
