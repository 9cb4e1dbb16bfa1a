#include "sharing/phones/phones_start.h"

#include <utility>

#include "core/app.h"
#include "core/engine_slot/session_operations.h"
#include "net/tls/tls_server.h"
#include "settings/apply.h"
#include "settings/languages/languages.h"
#include "settings/policy.h"
#include "sharing/common/address_choice.h"
#include "sharing/common/server_slot.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_start.h"
#include "sharing/phones/computer_name.h"
#include "sharing/phones/phones_event.h"
#include "sharing/phones/phones_threads.h"
#include "sharing/phones/request/phones_request.h"
#include "sharing/phones/watch.h"

namespace tavro::app::sharing {
namespace {

std::unexpected<Error> refuse(std::string_view word) { return fail(ErrorKind::Unavailable, std::string(word)); }

// nearby_share_address: the address the nearby share serves on, when one runs.
std::optional<platform::Ipv4> nearby_share_address(const NearbySlot& slot) {
  const std::shared_ptr<NearbyRunning> running = slot.running.copy();
  if (!running || !running->server) return std::nullopt;
  const std::string_view host = running->server->host;
  return platform::ipv4_parse(host.substr(0, host.find(':')));
}

// Made: the pieces of a new server that can fail, made before anything of it runs.
struct Made {
  std::string key;
  std::shared_ptr<const net::TlsIdentity> identity;
  std::shared_ptr<CertificateChoice> certificates;
  std::shared_ptr<net::TlsContext> tls;
  ServerListener listener;
};

Result<Made> server_make(const platform::Ipv4& address, const PhonesServices& services) {
  Made made;
  made.key = TAVRO_TRY(random_token());
  made.identity = TAVRO_TRY(net::self_signed_identity(address));
  made.certificates = std::make_shared<CertificateChoice>(made.identity);
  made.tls = TAVRO_TRY(phones_tls_context(made.certificates));
  made.listener = TAVRO_TRY(server_listener_open(address, services.listen));
  return made;
}

void connection_serve(base::UniqueFd socket, const net::Peer& peer, const std::shared_ptr<PhonesServer>& server,
                      bool limited) {
  phones_request(std::move(socket), peer, server, limited);
}

// trusted_name_seek: while the new server still runs and LAN names are on, the state "wait" and the trusted
// name's thread; without a signed-in account the server keeps its self-signed certificate and "off".
void trusted_name_seek(core::App& app, std::uint64_t session, const platform::Ipv4& address,
                       const TrustedServices& services) {
  if (!phones_address(phones_slot(app.state()), session)) return;
  if (!app.state().settings_in_force().phones_trusted_name) return;
  if (settings::load_policy(settings::policy_path(), app.env()).lan_names_off()) return;
  std::optional<account::LanAccess> lan = trusted_lan(app, services);
  if (!lan) return;
  if (!phones_set_state(phones_slot(app.state()), session, "wait")) return;
  trusted_certificate_start(app, std::move(*lan), session, address, services);
}

}  // namespace

Result<PhonesJoinInfo> phones_start(core::App& app, PhoneTexts texts, const PhonesServices& services) {
  core::AppState& state = app.state();
  PhonesSlot& slot = phones_slot(state);
  const settings::Settings now = state.settings_in_force();
  if (now.profile == "talk" || now.profile == "viewing") return refuse(kViewing);
  if (settings::load_policy(settings::policy_path(), app.env()).offline) return refuse(kPolicy);
  const translate::LanguagePack pack = settings::effective_languages(now);
  std::pair<std::string, std::string> languages{std::string(pack.source), std::string(pack.target)};
  slot.server_translation->store(now.translation == "cloud");
  slot.theme->replace(std::string(settings::theme_word(now)));
  // The program's one hub, which a session listening to the phones reads (the live start hands it over).
  std::shared_ptr<engine::PhoneAudio> hub = state.phone_audio ? state.phone_audio : engine::phone_audio_new();
  const std::uint64_t session = phones_session_next();

  platform::Network& network = nearby_network({.network = services.network});
  const AddressChoice chosen = serving_address(app, network, nearby_share_address(nearby_slot(state)));
  if (!chosen) return refuse(chosen.error());

  // From here a failure leaves the phones server off: the pages that showed the old one are told so.
  const bool stopped = phones_server_stop(slot);
  Result<Made> made = server_make(*chosen, services);
  if (!made) {
    if (stopped) {
      core::session_targets_update(state.engine, {});
      phones_emit(app, phones_session_current(), false, nlohmann::json::array());
      phones_engine_refresh(app);
    }
    return refuse(std::string(kUnavailable) + made.error().message);
  }

  const std::string address = platform::ipv4_text(*chosen) + ":" + std::to_string(made->listener.port);
  engine::shared_buffers_reset(*hub);
  auto server = std::make_shared<PhonesServer>();
  server->key = made->key;
  server->address = address;
  server->computer = computer_name(app.env(), address);
  server->texts = phone_texts_clean(std::move(texts));
  server->hub = hub;
  server->certificates = made->certificates;
  server->tls = made->tls;
  server->server_translation = slot.server_translation;
  server->theme = slot.theme;
  server->room.replace(room_new(languages));
  server->clock = &app.clock();
  server->connections = connections_of(slot.connections);
  auto stop = std::make_shared<net::ServeStop>();

  const ThreadStart spawn = services.spawn ? services.spawn : ThreadStart(&base::spawn_thread);
  const PhonesConnection handler = services.connection ? services.connection : PhonesConnection(&connection_serve);
  base::Thread listener = listener_thread_start(
      spawn, "tavro-phones",
      [socket = std::make_shared<base::UniqueFd>(std::move(made->listener.socket)), stop, server, handler,
       spawn]() mutable { phones_server_thread(std::move(*socket), stop, server, handler, spawn); });
  PhonesWatchReport report;
  if (services.report)
    report = [&app, session, told = services.report](const nlohmann::json& phones) { told(app, session, phones); };
  base::Thread watch =
      listener_thread_start(spawn, "tavro-phones-watch", [stop, server, report = std::move(report)]() mutable {
        phones_upkeep_thread(std::move(stop), std::move(server), std::move(report));
      });

  auto running = std::make_shared<PhonesRunning>();
  running->languages = std::move(languages);
  running->threads.push_back(std::move(listener));
  running->threads.push_back(std::move(watch));
  running->link = "https://" + address + "/" + made->key + "/";
  running->stop = std::move(stop);
  running->server = std::move(server);
  running->certificate = made->identity->der;
  running->session = session;
  running->generation = phones_generation_next();
  running->address = *chosen;
  running->port = made->listener.port;
  // A server another start stored meanwhile is displaced and stopped as this one's.
  server_place(slot, std::move(running), phones_server_stop_running);
  phones_emit(app, session, true, nlohmann::json::array());
  phones_engine_refresh(app);
  trusted_name_seek(app, session, *chosen, services.trusted);
  std::optional<PhonesJoinInfo> info = phones_join_info(slot);
  if (!info) return refuse(std::string(kUnavailable) + "stopped while it started");
  return std::move(*info);
}

}  // namespace tavro::app::sharing
