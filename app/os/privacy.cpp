#include "os/privacy.h"

#include "core/app.h"
#include "core/usage/usage_loop.h"
#include "os/update/updates.h"
#include "platform/linux/proc_processes.h"
#include "platform/linux/proc_tcp_connections.h"
#include "platform/process_watch.h"
#include "privacy/privacy_commands.h"
#include "settings/languages/languages.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_status.h"

namespace tavro::app::os {

nlohmann::json privacy_features(const settings::Settings& s, const settings::Policy& policy,
                                const FeatureFacts& facts) {
  const bool cloud_translation = s.translation == "cloud" && settings::captions_translated(s);
  const bool boost =
      s.boost_recognition && s.boost_recognition_consent != 0 && s.profile != "viewing" && !policy.cloud_off();
  nlohmann::json usage = nullptr;
  if (facts.service_url) usage = core::usage_counts_allowed(s, facts.service_url, policy);
  nlohmann::json features = nlohmann::json::object();
  features["cloud_translation"] = cloud_translation;
  features["boost_recognition"] = boost;
  features["cloud_voices"] = nullptr;
  features["updates"] = facts.updates;
  features["nearby"] = facts.nearby;
  features["phones_trusted_name"] = s.phones_trusted_name;
  features["usage_counts"] = std::move(usage);
  return features;
}

nlohmann::json privacy_check(core::App& app, platform::Processes& processes, platform::TcpConnections& table,
                             std::uint32_t self) {
  const settings::Settings snapshot = app.state().settings_in_force();
  nlohmann::json answer = privacy::privacy_check_answer(processes, table, self);
  answer["listening"] = app.state().engine.engine_alive();
  const settings::Policy policy = settings::load_policy(settings::policy_path(), app.env());
  const FeatureFacts facts{.updates = update_check_allowed(app),
                           .nearby = sharing::nearby_state(sharing::nearby_slot(app.state())).has_value(),
                           .service_url = app.account_hooks().service_address(app.env())};
  answer["features"] = privacy_features(snapshot, policy, facts);
  answer["policy"] = settings::policy_payload(policy);
  return answer;
}

core::CommandResult privacy_check_command(const core::CommandContext& call) {
  auto processes = platform::linux_processes();
  auto table = platform::linux_tcp_connections();
  return privacy_check(call.app, *processes, *table, platform::own_pid());
}

Result<void> privacy_commands_add(core::CommandHandlers& handlers) {
  return handlers.add({"privacy_check", &privacy_check_command});
}

}  // namespace tavro::app::os
