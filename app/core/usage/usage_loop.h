// The usage loop's passes over the App: 90 seconds after set-up starts AppState's UsageLoop, and then every
// hour, a pass decides whether usage may be counted and sent (usage_counts on, the maker's service configured,
// the machine policy not offline), switches local counting to that answer and sends the waiting summary. The
// usage records themselves belong to the usage feature; the loop only decides and calls its two operations.
//
//   usage_loop_start(app);   // set-up, once
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/records/usage_loop.h"
#include "settings/policy.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// usage_counts_allowed: `usage_counts` is on, a service address is configured and the policy is not
// offline.
bool usage_counts_allowed(const settings::Settings& settings, const std::optional<std::string>& service_url,
                          const settings::Policy& policy);

// usage_allowed_now: usage_counts_allowed for the settings in force, the service address and the machine
// policy, each read afresh. AppState must be registered.
bool usage_allowed_now(App& app);

// usage_records_start: the usage records' folder set (UsageHooks::folder_set), then usage_counts_set with
// usage_allowed_now (so that a "usage.json" left while counting is off goes at once); the start-up, before the
// usage loop starts.
void usage_records_start(App& app);

// UsageActions: what a pass does with its answer; the usage records' operations by default.
struct UsageActions {
  std::function<void(App&, bool on)> counts_set;  // none: usage_counts_set
  std::function<void(App&)> summary_send;         // none: usage_summary_send
};

// usage_pass: one pass: the answer of usage_counts_allowed for the settings in force, the service address
// and the machine policy (read afresh); counting switched to it; the summary sent when it is true.
void usage_pass(App& app, const UsageActions& actions = {});

// usage_loop_start: starts `loop` (UsageLoop::start) on app.clock() with usage_pass and `actions` as its pass.
void usage_loop_start(UsageLoop& loop, App& app, UsageActions actions = {});

// usage_loop_start: starts AppState's usage loop (set-up).
void usage_loop_start(App& app);

}  // namespace tavro::app::core
