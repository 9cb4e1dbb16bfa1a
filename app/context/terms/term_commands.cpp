#include "context/terms/term_commands.h"

#include <optional>
#include <string>

#include "base/unicode.h"
#include "context/material/material.h"
#include "context/terms/term_rules.h"
#include "context/terms/term_suggest.h"
#include "core/app.h"
#include "core/program_settings/settings_effects.h"
#include "core/state/app_state.h"
#include "settings/apply.h"

namespace tavro::app::context::terms {
namespace {

core::CommandResult suggestions_command(const core::CommandContext& call) { return term_suggestions_async(call.app); }

core::CommandResult add_command(const core::CommandContext& call) {
  return suggestion_add(call.app, call.args.text("term"));
}

core::CommandResult dismiss_command(const core::CommandContext& call) {
  material_dismiss_term(call.app, call.args.text("term"));
  return term_suggestions_async(call.app);
}

}  // namespace

Result<nlohmann::json> suggestion_add(core::App& app, std::string_view term) {
  core::AppState& state = app.state();
  core::AppApplyEffects effects(app);
  bool added = false;
  TAVRO_TRY(settings::glossary_edit(state.settings, state.settings_file(), effects, [&](const std::string& now) {
    std::optional<std::string> text = glossary_add_term(now, term);
    added = text.has_value();
    return text;
  }));
  if (!added && (base::trim_white_space(term).empty() || glossary_term_refused(term))) {
    return fail(ErrorKind::InvalidInput, std::string(kInvalid));
  }
  return nlohmann::json{{"glossary", state.settings.copy().glossary}, {"suggestions", term_suggestions_async(app)}};
}

Result<void> term_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"glossary_suggestions", &suggestions_command, core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"glossary_suggestion_add", &add_command, core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"glossary_suggestion_dismiss", &dismiss_command, core::TaskPool::Blocking}));
  return {};
}

}  // namespace tavro::app::context::terms
