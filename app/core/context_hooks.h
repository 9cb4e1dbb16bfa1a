// ContextHooks: what the core and the engine host ask of the meeting context (app/context), which sits above
// them. app/program fills the record (program_context_hooks) and app/main.cpp hands it to the App; an empty hook
// answers the feature's absence.
//
//   options.context = program::program_context_hooks();
#pragma once

#include <functional>
#include <vector>

#include "settings/record.h"
#include "translate/glossary/glossary_pack.h"

namespace tavro::engine {
struct SessionConfig;  // "engine/session_config.h"
}  // namespace tavro::engine

namespace tavro::app::core {

class App;

struct ContextHooks {
  // glossary_candidates: the glossary packs a running session of `settings` may turn on by itself; none: the
  // settings change sends the session nothing.
  std::function<std::vector<translate::GlossaryPack>(const App&, const settings::Settings&)> glossary_candidates;
  // session_glossary: a session of `settings` gets the meeting context's glossary, in this order: the chosen
  // packs, the candidates the session may turn on, the jargon terms of the chosen packs; none: no packs.
  std::function<void(const App&, engine::SessionConfig&, const settings::Settings&)> session_glossary;
  // session_material: the meeting's material, corrections and event go into a session's configuration, after
  // its glossary; none: no material.
  std::function<void(App&, engine::SessionConfig&)> session_material;
  // materials_clear: a meeting ended and its corrections go with it; none: nothing was kept.
  std::function<void(App&)> materials_clear;
};

}  // namespace tavro::app::core
