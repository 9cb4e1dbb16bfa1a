#include "sharing/nearby/nearby_event.h"

#include "core/app.h"

namespace tavro::app::sharing {

nlohmann::json nearby_status_payload(const NearbyStatus& status, const ShareMode& mode) {
  nlohmann::json languages = nlohmann::json::array();
  for (const LanguageCount& entry : status.languages)
    languages.push_back({{"count", entry.count}, {"lang", entry.lang}});
  nlohmann::json hands = nlohmann::json::array();
  for (const RaisedHand& hand : status.hands)
    hands.push_back({{"lang", hand.lang}, {"n", hand.n}, {"taken", hand.taken}});
  return {{"hands", std::move(hands)},
          {"languages", std::move(languages)},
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
