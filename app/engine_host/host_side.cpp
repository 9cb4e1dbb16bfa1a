#include "engine_host/host_side.h"

#include <algorithm>

#include "core/app.h"
#include "core/engine_slot/session_operations.h"
#include "sharing/phones/listeners.h"
#include "sharing/phones/phones_event.h"
#include "sharing/phones/phones_state.h"

namespace tavro::app::engine_host {

std::vector<engine::LanguagePair> listener_pairs(const engine::LanguagePair& meeting,
                                                 std::span<const std::string> listeners) {
  std::vector<engine::LanguagePair> pairs;
  const auto add = [&](const std::string& from, const std::string& language) {
    engine::LanguagePair pair{.source = from, .target = language};
    if (from == language || !sharing::listener_pack(pair, language)) return;
    if (std::ranges::find(pairs, pair) == pairs.end()) pairs.push_back(std::move(pair));
  };
  // The target's pair first: a line said in the meeting's second language reaches the listener too.
  for (const std::string& language : listeners) {
    add(meeting.target, language);
    add(meeting.source, language);
  }
  return pairs;
}

void nearby_listeners_changed(app::core::App& app, const std::optional<engine::LanguagePair>& meeting,
                              std::span<const std::string> listeners) {
  if (!meeting) return;
  app::core::session_targets_update(app.state().engine, listener_pairs(*meeting, listeners));
}

void phones_changed(app::core::App& app, std::vector<engine::LanguagePair> pairs) {
  app::core::session_targets_update(app.state().engine, std::move(pairs));
}

void phones_watch_report(app::core::App& app, std::uint64_t session, const nlohmann::json& phones) {
  phones_changed(app, sharing::phones_list(app.state().phones));
  sharing::phones_emit(app, session, true, phones);
}

bool engine_loading_check(app::core::App& app) { return app.state().engine.engine_loading(); }

}  // namespace tavro::app::engine_host
