#include "sharing/nearby/confirmation_commands.h"

#include <memory>

#include "base/unicode.h"
#include "core/app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/confirmation_store.h"
#include "sharing/nearby/nearby_server.h"

namespace tavro::app::sharing {
namespace {

using json = nlohmann::json;

std::unexpected<Error> refuse(std::string_view word) { return fail(ErrorKind::Unavailable, std::string(word)); }

// with_open_store: the guard, then `step` on the running meeting share's cards with the slot's lock and the
// cards' lock held; its outcome once both are let go.
template <class Step>
core::CommandResult with_open_store(const core::CommandContext& call, Step&& step) {
  TAVRO_TRY(live_meeting_check(call.state().settings_in_force()));
  const std::optional<ConfirmationOutcome> outcome =
      nearby_slot(call.state()).running.with([&](std::shared_ptr<NearbyRunning>& running) noexcept {
        std::optional<ConfirmationOutcome> got;
        if (!running) return got;
        NearbyServer& server = *running->server;
        if (server.talk || !server.running.load() || !server.confirmations_open.load()) return got;
        got = server.confirmations.with(
            [&](ConfirmationStore& store) noexcept -> ConfirmationOutcome { return step(store, server.clock->now()); });
        return got;
      });
  if (!outcome) return refuse(kSharingOffWord);
  if (!*outcome) return refuse(outcome->error());
  return std::move(**outcome);
}

}  // namespace

Result<void> live_meeting_check(const settings::Settings& settings) {
  if (settings.profile == "talk" || settings.profile == "viewing" ||
      !base::trim_white_space(settings.recording).empty()) {
    return refuse(kLiveMeetingOnlyWord);
  }
  return {};
}

core::CommandResult confirmation_status_command(const core::CommandContext& call) {
  return with_open_store(call, [](ConfirmationStore& store, base::SteadyTime now) noexcept -> ConfirmationOutcome {
    return confirmation_status(store, now);
  });
}

core::CommandResult confirmation_review_command(const core::CommandContext& call) {
  const std::uint64_t id = call.args.u64("id");
  return with_open_store(call, [id](ConfirmationStore& store, base::SteadyTime) noexcept -> ConfirmationOutcome {
    const auto caption = confirmation_caption(store, id);
    if (!caption) return std::unexpected(caption.error());
    return confirmation_snapshot_json(*caption);
  });
}

core::CommandResult confirmation_send_command(const core::CommandContext& call) {
  const std::uint64_t id = call.args.u64("id");
  const std::string& revision = call.args.text("revision");
  const std::string& recipient = call.args.text("recipient");
  const RandomTokens tokens = &random_token;
  return with_open_store(call, [&](ConfirmationStore& store, base::SteadyTime now) noexcept -> ConfirmationOutcome {
    return confirmation_send(store, id, revision, recipient, now, tokens);
  });
}

Result<void> confirmation_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"confirmation_status", &confirmation_status_command}));
  TAVRO_TRY(handlers.add({"confirmation_review", &confirmation_review_command}));
  return handlers.add({"confirmation_send", &confirmation_send_command});
}

}  // namespace tavro::app::sharing
