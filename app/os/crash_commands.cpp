#include "os/crash_commands.h"

#include <memory>

#include "account/account_state.h"
#include "base/log.h"
#include "cloud/trust_roots.h"
#include "core/app.h"
#include "os/crash/crash_report_text.h"
#include "os/report_commands.h"

namespace tavro::app::os {

tavro::account::AccountClientOptions upload_client_options(const core::App& app,
                                                           tavro::account::AccountClientOptions options) {
  auto roots = cloud::trust_roots_with_cert_file(options.roots, app.env());
  if (roots) {
    options.roots = std::move(*roots);
  } else {
    base::log_line("uploads", roots.error().message);
  }
  return options;
}

core::CommandResult crash_wanted_command(const core::CommandContext&, CrashRecords& records) {
  return records.crash_wanted_take();
}

core::CommandResult crash_report_command(const core::CommandContext& call, const CrashCommandServices& services) {
  CrashRecords& records = *services.records;
  if (!records.configured()) return nullptr;
  const std::optional<Crash> crash = crash_load(records.folder());
  if (!crash) return nullptr;
  std::string text = crash_report_text(*crash, problem_report_facts_or_empty(call.app, services.facts));
  records.pending_text_set(text);
  return nlohmann::json{{"text", std::move(text)}, {"send", account::service_configured(call.app).has_value()}};
}

core::CommandResult crash_report_send_command(const core::CommandContext& call, const CrashCommandServices& services) {
  CrashRecords& records = *services.records;
  const std::optional<std::string> shown = records.pending_text();
  if (!shown) return fail(ErrorKind::InvalidInput, std::string(kNoReport));
  const std::optional<std::string> service = account::service_configured(call.app);
  if (!service) return fail(ErrorKind::Unavailable, std::string(kNoServer));
  if (auto sent = crash_upload(*service, *shown, upload_client_options(call.app, services.client)); !sent) {
    return fail(ErrorKind::Unavailable, sent.error());  // the report and its text stay for another try
  }
  records.crash_discard();
  return nullptr;
}

core::CommandResult crash_report_discard_command(const core::CommandContext&, CrashRecords& records) {
  records.crash_discard();
  return nullptr;
}

Result<void> crash_commands_add(core::CommandHandlers& handlers, CrashCommandServices services) {
  if (services.records == nullptr) services.records = &program_crash_records();
  const auto shared = std::make_shared<const CrashCommandServices>(std::move(services));
  CrashRecords& records = *shared->records;
  TAVRO_TRY(handlers.add(
      {"crash_wanted", [&records](const core::CommandContext& call) { return crash_wanted_command(call, records); }}));
  TAVRO_TRY(handlers.add({"crash_report",
                          [shared](const core::CommandContext& call) { return crash_report_command(call, *shared); },
                          core::TaskPool::Blocking}));
  TAVRO_TRY(
      handlers.add({"crash_report_send",
                    [shared](const core::CommandContext& call) { return crash_report_send_command(call, *shared); },
                    core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"crash_report_discard", [&records](const core::CommandContext& call) {
                            return crash_report_discard_command(call, records);
                          }}));
  return {};
}

}  // namespace tavro::app::os
