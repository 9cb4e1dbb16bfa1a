#include "meeting/rehearsal/rehearsal_commands.h"

#include <exception>

#include "base/json.h"
#include "core/app.h"
#include "core/program_settings/settings_services.h"
#include "meeting/rehearsal/rehearsal.h"
#include "meeting/rehearsal/rehearsal_window.h"

namespace tavro::app::meeting {
namespace {

RehearsalServices program_services(const core::App& app) {
  return {.settings = core::program_settings_services(app), .memory = {.gpu = app.gpu()}};
}

// reply_of: the step result, or the refusal as its JSON text.
core::CommandResult reply_of(const RehearsalAnswer& answer) {
  if (answer) return *answer;
  return fail(ErrorKind::InvalidInput, base::dump_json(rehearsal_error_json(answer.error())));
}

// guarded: `run`, with anything it throws answered "unavailable".
template <class Run>
core::CommandResult guarded(const core::CommandContext& call, Run&& run) {
  try {
    return reply_of(run());
  } catch (const std::exception&) {
    return reply_of(std::unexpected(rehearsal_error(call.app, RehearsalCode::Unavailable, call.args.u64("id"))));
  }
}

}  // namespace

core::CommandResult rehearsal_open_command(const core::CommandContext& call) {
  if (!rehearsal_window_open(call.app)) return fail(ErrorKind::Unavailable, "unavailable");
  return nullptr;
}

core::CommandResult rehearsal_start_command(const core::CommandContext& call) {
  return guarded(call, [&] {
    return rehearsal_start(call.app, call.args.u64("id"), call.args.text("scenario"), call.args.text("language"),
                           program_services(call.app));
  });
}

core::CommandResult rehearsal_answer_command(const core::CommandContext& call) {
  return guarded(call, [&] {
    return rehearsal_answer(call.app, call.args.u64("id"), call.args.text("answer"), program_services(call.app));
  });
}

core::CommandResult rehearsal_stop_command(const core::CommandContext& call) {
  rehearsal_take(call.app);
  return nullptr;
}

Result<void> rehearsal_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"rehearsal_open", &rehearsal_open_command}));
  TAVRO_TRY(handlers.add({"rehearsal_start", &rehearsal_start_command, core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"rehearsal_answer", &rehearsal_answer_command, core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"rehearsal_stop", &rehearsal_stop_command}));
  return {};
}

}  // namespace tavro::app::meeting
