/*
 * Writes a session status as a JSON object: status_payload picks the state_of overload for the
 * status held, and the overload adds its members to the object made by state. Permission is the
 * exception and takes its whole object from permission_payload.
 */
#include "engine_host/payloads/state_payloads.h"

#include <variant>

#include "engine_host/payloads/payload_builders.h"
#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {
namespace {

using engine::SessionStatus;
using nlohmann::json;

json state(std::string_view name) { return {{"kind", "state"}, {"state", name}}; }

json state_of(const SessionStatus::Loading& loading) {
  json out = state("loading");
  out["what"] = json_text(loading.what);
  return out;
}

json state_of(const SessionStatus::Listening& listening) {
  json out = state("listening");
  out["device"] = json_text(listening.device);
  return out;
}

json state_of(const SessionStatus::Waiting& waiting) {
  json out = state("waiting");
  out["reason"] = json_text(waiting.reason);
  return out;
}

json state_of(const SessionStatus::Permission& permission) {
  // The source is reduced to a flag: true for System, false for another source.
  return permission_payload(permission.source == engine::PermissionSource::System, permission.denied);
}

json state_of(const SessionStatus::Paused&) { return state("paused"); }

json state_of(const SessionStatus::Failed& failed) {
  json out = state("failed");
  out["code"] = json_text(failed.code);
  out["error"] = json_text(failed.error);
  return out;
}

}  // namespace

json status_payload(const SessionStatus& status) {
  // A new status alternative needs its own state_of overload, or this call does not compile.
  return std::visit([](const auto& kind) { return state_of(kind); }, status.value);
}

json state_event_payload() {
  // Built without a SessionStatus; the connected member sets it apart from the payload of a
  // Listening status, which lacks it.
  json out = state("listening");
  out["device"] = "";
  out["connected"] = true;
  return out;
}

}  // namespace tavro::app::engine_host
