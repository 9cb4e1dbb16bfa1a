#include "sharing/phones/phones_status.h"

#include "core/app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/share_code.h"
#include "sharing/phones/phones_event.h"
#include "sharing/phones/phones_server.h"

namespace tavro::app::sharing {
namespace {

nlohmann::json code_of(const std::string& link) {
  std::optional<std::string> svg = share_code_svg(link);
  if (!svg) return nullptr;
  return std::move(*svg);
}

}  // namespace

std::string phones_pinned_link(const PhonesJoinInfo& info) {
  if (info.fingerprint.empty()) return info.base_link;
  return info.base_link + "#k=" + info.fingerprint;
}

std::string phones_qr_link(const PhonesJoinInfo& info) {
  if (info.link != info.base_link) return info.link;
  return phones_pinned_link(info);
}

nlohmann::json phones_status_json(const PhonesJoinInfo& info) {
  const bool trusted_link = info.link != info.base_link;
  return {{"on", true},
          {"url", info.link},
          {"qr", code_of(phones_qr_link(info))},
          {"address_url", info.base_link},
          {"address_qr", trusted_link ? code_of(phones_pinned_link(info)) : nlohmann::json(nullptr)},
          {"trusted", info.state},
          {"phones", info.phones},
          {"max", kPhonesMax}};
}

nlohmann::json phones_status(const PhonesSlot& slot) {
  const std::optional<PhonesJoinInfo> info = phones_join_info(slot);
  if (!info) return {{"on", false}};
  return phones_status_json(*info);
}

void phones_emit_status(core::App& app, std::uint64_t session) {
  PhonesSlot& slot = phones_slot(app.state());
  const auto runs = [&] {
    return slot.running.read(
        [&](const std::shared_ptr<PhonesRunning>& running) noexcept { return running && running->session == session; });
  };
  if (!runs()) return;
  nlohmann::json status = phones_status(slot);
  // Stopped (or started anew) meanwhile: the "off" event said so already, and the new one speaks for itself.
  if (!runs() || status.value("on", false) != true) return;
  status["session"] = session;
  (void)app.emitter().emit_all("phones", status);
}

}  // namespace tavro::app::sharing
