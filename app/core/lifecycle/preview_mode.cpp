#include "core/lifecycle/preview_mode.h"

#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "core/app.h"
#include "core/rules/list_rules.h"

namespace tavro::app::core {

bool preview_enabled(const base::EnvLookup& env) {
  const std::optional<std::string> value = env ? env("TAVRO_PREVIEW") : std::nullopt;
  // A value that is not text (not UTF-8) is no switch: it counts as unset.
  if (!value || !base::is_valid_utf8(*value)) return false;
  const std::string word = base::ascii_lower(base::trim(*value));
  return !word.empty() && word != "0" && word != "false";
}

bool preview_enabled(const App& app) { return preview_enabled(app.env()); }

std::vector<std::string> preview_windows(const App& app) {
  std::optional<std::string> value = app.env_value("TAVRO_PREVIEW_WINDOWS");
  if (value && !base::is_valid_utf8(*value)) value.reset();
  return preview_window_list(preview_enabled(app), value);
}

}  // namespace tavro::app::core
