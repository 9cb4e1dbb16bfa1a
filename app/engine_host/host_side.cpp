#include "engine_host/host_side.h"

#include <algorithm>

#include "core/app.h"
#include "core/engine_slot/session_operations.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/listeners.h"
#include "sharing/phones/phones_event.h"
#include "sharing/phones/phones_state.h"

namespace tavro::app::engine_host {

std::vector<engine::LanguagePair> listener_pairs(const engine::LanguagePair& meeting,
                                                 std::span<const std::string> listeners) {
  std::vector<engine::LanguagePair> pairs;
  for (const std::string& language : listeners) {
    // The meeting's own target is translated already; a language without a pack from the source gets none.
    if (language == meeting.target || language == meeting.source) continue;
    engine::LanguagePair pair{.source = meeting.source, .target = language};
    if (!sharing::listener_pack(pair, language)) continue;
    if (std::ranges::find(pairs, pair) == pairs.end()) pairs.push_back(std::move(pair));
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
  phones_changed(app, sharing::phones_list(sharing::phones_slot(app.state())));
  sharing::phones_emit(app, session, true, phones);
}

bool engine_loading_check(app::core::App& app) { return app.state().engine.engine_loading(); }

}  // namespace tavro::app::engine_host
