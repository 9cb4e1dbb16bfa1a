#include "os/usage/usage_hooks.h"

#include <utility>

#include "base/clock.h"
#include "core/app.h"
#include "core/lifecycle/folder_of.h"
#include "core/product.h"
#include "settings/policy.h"

namespace tavro::app::os {

core::UsageHooks usage_hooks_over(std::shared_ptr<UsageRecords> records, tavro::account::AccountClientOptions client) {
  return {
      .folder_set = [records](core::App& app) { records->folder_set(core::state_folder(app.env(), app.folders())); },
      .counts_set = [records](core::App&, bool on) { records->usage_counts_set(on); },
      .summary_send =
          [records, client = std::move(client)](core::App& app) {
            records->usage_summary_send({.service_address = app.account_hooks().service_address(app.env()),
                                         .offline = settings::load_policy(settings::policy_path(), app.env()).offline,
                                         .version = std::string(core::kVersionText),
                                         .client = client});
          },
  };
}

std::shared_ptr<UsageRecords> program_usage_records() {
  static const std::shared_ptr<UsageRecords> records = std::make_shared<UsageRecords>(base::system_clock());
  return records;
}

core::UsageHooks program_usage_hooks() { return usage_hooks_over(program_usage_records()); }

core::EventFollower usage_follower(std::shared_ptr<UsageRecords> records) {
  return {.name = "usage",
          .follow = [records](core::EventPass& pass) { records->usage_take_event(pass.payload); },
          .ended =
              [records] {
                if (records->counting()) records->usage_clock_update(UsageClockChange::none());
              }};
}

}  // namespace tavro::app::os
