#include "os/improve_commands.h"

#include <memory>

#include "account/account_state.h"
#include "core/app.h"
#include "core/improve_mark.h"
#include "core/marks/contribution_clean.h"
#include "core/marks/contributions.h"
#include "core/product.h"
#include "os/crash_commands.h"
#include "privacy/improve/contribution.h"
#include "privacy/improve/upload.h"

namespace tavro::app::os {
namespace {

Error refused(std::string_view word) { return Error{ErrorKind::Unavailable, std::string(word)}; }

}  // namespace

core::CommandResult improve_mark_command(const core::CommandContext& call) {
  return core::improve_mark(call.app, {.source = call.args.text("source"),
                                       .translation = call.args.text("translation"),
                                       .source_language = call.args.text("sourceLang"),
                                       .target_language = call.args.text("targetLang"),
                                       .correction = call.args.optional_text("correction")});
}

core::CommandResult improve_count_command(const core::CommandContext& call) {
  return core::candidates_count(call.state().contributions);
}

core::CommandResult improve_preview_command(const core::CommandContext& call) {
  const settings::Settings settings = call.state().settings_in_force();
  if (!settings.improve) return nlohmann::json::array();
  const privacy::MaskOptions mask{.terms = privacy::mask_terms(settings.glossary, call.args.texts("speakers")),
                                  .masking = call.args.flag("masking")};
  const std::vector<core::Candidate> waiting = core::candidates_snapshot(call.state().contributions);
  const std::vector<core::Contribution> lines = privacy::improve_preview_lines(waiting, mask, core::kVersionText);
  return nlohmann::json(privacy::contributions_to_json(lines));
}

core::CommandResult improve_send_command(const core::CommandContext& call, const ImproveCommandServices& services) {
  const settings::Settings settings = call.state().settings_in_force();
  if (!settings.improve || settings.improve_contributor.empty()) return std::unexpected(refused(kImproveOff));
  std::vector<core::Contribution> from_page;
  for (const nlohmann::json& line : call.args.records("lines")) {
    auto read = privacy::contribution_from_json(line);
    if (!read) return std::unexpected(core::invalid_args_error("improve_send", "lines", read.error().message));
    from_page.push_back(std::move(*read));
  }
  const std::vector<core::Contribution> lines = core::contributions_clean(std::move(from_page));
  if (lines.empty()) return std::unexpected(refused(kImproveEmpty));
  const std::optional<std::string> service = account::service_configured(call.app);
  if (!service) return std::unexpected(refused(kNoServer));

  const tavro::account::AccountClientOptions client = upload_client_options(call.app, services.client);
  std::uint64_t stored = 0;
  std::size_t through = 0;
  std::optional<std::string> failed;
  for (const privacy::ContributionBatch& batch : privacy::contribution_batches(lines, settings.improve_contributor)) {
    auto sent = privacy::improve_upload_batch(*service, batch, client);
    if (!sent) {
      failed = sent.error();
      break;
    }
    stored += *sent;
    ++through;
  }
  if (failed && through == 0) return std::unexpected(refused(*failed));  // nothing went: the lines wait
  core::candidates_clear(call.state().contributions);
  (void)call.app.emitter().emit_all("improve", 0);
  if (failed) return std::unexpected(refused(kImprovePartial));
  return stored;
}

core::CommandResult improve_delete_command(const core::CommandContext& call, const ImproveCommandServices& services) {
  const std::string contributor = call.state().settings_in_force().improve_contributor;
  if (contributor.empty()) return std::unexpected(refused(kImproveNone));
  const std::optional<std::string> service = account::service_configured(call.app);
  if (!service) return std::unexpected(refused(kNoServer));
  const tavro::account::AccountClient client = tavro::account::account_client_new(
      *service, "linux", std::string(core::kVersionText), upload_client_options(call.app, services.client));
  auto deleted = tavro::account::improve_delete_remote(client, contributor);
  if (!deleted) return std::unexpected(refused(account::account_error_kind(deleted.error())));
  return *deleted;
}

Result<void> improve_commands_add(core::CommandHandlers& handlers, ImproveCommandServices services) {
  const auto shared = std::make_shared<const ImproveCommandServices>(std::move(services));
  TAVRO_TRY(handlers.add({"improve_mark", &improve_mark_command}));
  TAVRO_TRY(handlers.add({"improve_count", &improve_count_command}));
  TAVRO_TRY(handlers.add({"improve_preview", &improve_preview_command}));
  TAVRO_TRY(handlers.add({"improve_send",
                          [shared](const core::CommandContext& call) { return improve_send_command(call, *shared); },
                          core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"improve_delete",
                          [shared](const core::CommandContext& call) { return improve_delete_command(call, *shared); },
                          core::TaskPool::Blocking}));
  return {};
}

}  // namespace tavro::app::os
