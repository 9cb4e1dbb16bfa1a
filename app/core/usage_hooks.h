// UsageHooks: what the core asks of the usage records (app/os), which sit above them. app/os
// fills the record (os::program_usage_hooks) and app/main.cpp hands it to the App; an empty hook does nothing
// (or answers that counting is off).
//
//   options.usage = os::program_usage_hooks();
//   usage_counts_set(app, allowed);    // the usage loop, the settings change
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "settings/followers.h"

namespace tavro::app::core {

class App;

struct UsageHooks {
  // folder_set: hands the usage records their folder (the records folder of the App's environment), once.
  std::function<void(App&)> folder_set;
  // counts_set: switches counting on or off; off drops the running count and deletes "usage.json".
  std::function<void(App&, bool on)> counts_set;
  // summary_send: one attempt to send the waiting summary.
  std::function<void(App&)> summary_send;
};

}  // namespace tavro::app::core
