#include "os/report_commands.h"

#include <exception>

#include "core/app.h"
#include "core/commands/picked_path_arg.h"
#include "os/report/report_actions.h"
#include "os/report/report_text.h"

namespace tavro::app::os {

ReportFacts problem_report_facts_or_empty(const core::App& app, const FactsSystem& system) {
  try {
    return problem_report_facts(app, system);
  } catch (const std::exception&) {
    return ReportFacts{};
  }
}

core::CommandResult problem_report_command(const core::CommandContext& call, const ReportCommandServices& services) {
  const ReportFacts facts = problem_report_facts_or_empty(call.app, services.facts);
  std::string text = problem_report_text(facts);
  ReportMail mail = report_mailto(support_address(), facts.version, text);
  return nlohmann::json{{"text", std::move(text)},
                        {"email", std::string(support_address())},
                        {"mailto", std::move(mail.link)},
                        {"fits", mail.fits}};
}

core::CommandResult problem_report_copy_command(const core::CommandContext& call) {
  TAVRO_TRY(report_copy(call.app, call.args.text("text")));
  return nullptr;
}

core::CommandResult problem_report_save_command(const core::CommandContext& call) {
  // Only where this window's save dialog pointed: a page must not choose which of the user's files to replace.
  const std::filesystem::path path = TAVRO_TRY(core::picked_path_arg(call));
  TAVRO_TRY(report_save(path, call.args.text("text")));
  return nullptr;
}

core::CommandResult report_open_command(const core::CommandContext& call) {
  show_report(call.app);
  return nullptr;
}

core::CommandResult report_wanted_command(const core::CommandContext& call) {
  return report_wanted(call.app).wanted.exchange(false);
}

Result<void> report_commands_add(core::CommandHandlers& handlers, ReportCommandServices services) {
  TAVRO_TRY(handlers.add({"problem_report",
                          [services = std::move(services)](const core::CommandContext& call) {
                            return problem_report_command(call, services);
                          },
                          core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"problem_report_copy", &problem_report_copy_command}));
  TAVRO_TRY(handlers.add({"problem_report_save", &problem_report_save_command}));
  TAVRO_TRY(handlers.add({"report_open", &report_open_command}));
  TAVRO_TRY(handlers.add({"report_wanted", &report_wanted_command}));
  return {};
}

}  // namespace tavro::app::os
