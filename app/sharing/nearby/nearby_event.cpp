#include "sharing/nearby/nearby_event.h"

#include "core/app.h"

namespace tavro::app::sharing {

nlohmann::json language_count_rows(std::span<const LanguageCount> languages) {
  nlohmann::json rows = nlohmann::json::array();
  for (const LanguageCount& entry : languages) rows.push_back({{"count", entry.count}, {"lang", entry.lang}});
  return rows;
}

nlohmann::json hand_rows(std::span<const RaisedHand> hands) {
  nlohmann::json rows = nlohmann::json::array();
  for (const RaisedHand& hand : hands) rows.push_back({{"lang", hand.lang}, {"n", hand.n}, {"taken", hand.taken}});
  return rows;
}

nlohmann::json nearby_status_payload(const NearbyStatus& status, const ShareMode& mode) {
  return {{"hands", hand_rows(status.hands)},
          {"languages", language_count_rows(status.languages)},
          {"max", mode.talk ? mode.max : kMaxListeners},
          {"speech", status.speech},
          {"talk", mode.talk},
          {"viewers", status.viewers}};
}

void nearby_emit(core::App& app, std::uint64_t session, bool on, const NearbyStatus& status, const ShareMode& mode) {
  nlohmann::json payload = nearby_status_payload(status, mode);
  payload["on"] = on;
  payload["session"] = session;
  (void)app.emitter().emit_all("nearby", payload);
}

void nearby_emit_off(core::App& app) { nearby_emit(app, nearby_session_current(), false, {}, {}); }

}  // namespace tavro::app::sharing
