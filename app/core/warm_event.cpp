#include "core/warm_event.h"

#include "core/app.h"
#include "core/state/app_state.h"

namespace tavro::app::core {

std::string_view warm_word(int status) {
  switch (status) {
    case 1: return "preparing";
    case 2: return "ready";
    default: return "cold";
  }
}

nlohmann::json warm_payload(int status) { return {{"kind", "warm"}, {"state", warm_word(status)}}; }

void warm_state_event(App& app, int status) {
  const nlohmann::json payload = warm_payload(status);
  app.trace(payload);
  (void)app.emitter().emit_all("engine", payload);
}

void warm_listener_install(App& app) {
  app.state().engine.warm().set_listener([&app](std::uint8_t status) { warm_state_event(app, status); });
}

}  // namespace tavro::app::core
