#include "assist/selection/selection_commands.h"

#include <string>

#include "assist/selection/selection_window.h"
#include "base/log.h"
#include "core/app.h"
#include "core/lifecycle/preview_mode.h"
#include "core/state/managed_records.h"

namespace tavro::app::assist::selection {
namespace {

translate::Tone tone_of(std::optional<std::string_view> tone) {
  if (tone == "casual") return translate::Tone::Casual;
  if (tone == "polite") return translate::Tone::Polite;
  return translate::Tone::None;
}

}  // namespace

void selection_open_blank(core::App& app) {
  app.records().selection.capturing.store(false);
  if (auto shown = selection_window_show(app); !shown) {
    base::log_line("selection", shown.error().message);
    return;
  }
  (void)app.emitter().emit_to(kSelectionWindow, "selection", nullptr);
}

void selection_trigger(core::App& app, const SelectionCapture& capture) {
  core::Selection& record = app.records().selection;
  if (record.capturing.exchange(true)) return;
  auto started = record.releases.start({.name = "tavro-selection-capture"}, [&app, capture] { capture(app); });
  if (!started) {
    record.capturing.store(false);
    base::log_line("selection", started.error().message);
  }
}

nlohmann::json selection_current_json(core::App& app) {
  const core::Selection& record = app.records().selection;
  nlohmann::json answer = record.captured.read([](const core::Selection::Captured& now) noexcept {
    return nlohmann::json{{"text", now.text}, {"replace", now.target.has_value()}, {"id", now.id}};
  });
  answer["undo"] = record.undo.load();
  return answer;
}

core::CommandResult selection_run_command(core::App& app, std::string_view task, std::string_view text,
                                          std::optional<std::string_view> tone, const SelectionServices& services) {
  if (task != "translate" && task != "polish") return fail(ErrorKind::InvalidInput, "no such task");
  const bool polish = task == "polish";
  const translate::Tone chosen = tone_of(tone);
  const std::string prepared = selection_text_prepare(text);
  if (prepared.empty()) return fail(ErrorKind::InvalidInput, "empty");
  if (core::preview_enabled(app.env())) return selection_result_payload(selection_preview_result(polish, prepared));
  SelectionOutcome outcome = selection_run_blocking(app, polish, prepared, chosen, services);
  if (!outcome) return fail(ErrorKind::Unavailable, outcome.error());
  return selection_result_payload(*outcome);
}

Result<void> selection_commands_add(core::CommandHandlers& handlers, const SelectionServices& services) {
  TAVRO_TRY(handlers.add({"selection_current", [](const core::CommandContext& call) -> core::CommandResult {
                            return selection_current_json(call.app);
                          }}));
  TAVRO_TRY(handlers.add({"selection_close", [](const core::CommandContext& call) -> core::CommandResult {
                            selection_window_hide(call.app);
                            return nullptr;
                          }}));
  TAVRO_TRY(handlers.add({"selection_run",
                          [services](const core::CommandContext& call) -> core::CommandResult {
                            const std::optional<std::string> tone = call.args.optional_text("tone");
                            return selection_run_command(call.app, call.args.text("task"), call.args.text("text"), tone,
                                                         services);
                          },
                          core::TaskPool::Blocking}));
  return {};
}

}  // namespace tavro::app::assist::selection
