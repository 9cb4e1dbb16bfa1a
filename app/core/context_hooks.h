// ContextHooks: what the core asks of the meeting context (app/context), which sits above it. app/main.cpp
// fills the record; an empty hook answers the feature's absence.
//
//   parts.context.glossary_candidates = context::glossary_terms_for_settings;
#pragma once

#include <functional>
#include <vector>

#include "settings/record.h"
#include "translate/glossary/glossary_pack.h"

namespace tavro::app {

class App;

struct ContextHooks {
  // glossary_candidates: the glossary packs a running session of `settings` may turn on by itself; none: the
  // settings change sends the session nothing.
  std::function<std::vector<translate::GlossaryPack>(const App&, const settings::Settings&)> glossary_candidates;
};

}  // namespace tavro::app
