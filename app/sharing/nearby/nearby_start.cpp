/*
 * Turns a start request into a listening share held by the app's slot, working from one copy of
 * the settings. `nearby_start` first goes through the refusals that leave a running share serving,
 * then stops that share, and only afterwards opens the socket, fills the server record and starts
 * the threads. The finished record goes into the slot after its listener has started, and the
 * event follows it. The helpers above it fall back to the program's own voices and network where
 * `NearbyServices` gives none.
 */
#include "sharing/nearby/nearby_start.h"

#include <utility>

#include "core/app.h"
#include "core/program_settings/models_folder.h"
#include "core/program_settings/settings_services.h"
#include "platform/linux/linux_network.h"
#include "settings/caption_style.h"
#include "settings/languages/languages.h"
#include "settings/policy.h"
#include "sharing/common/address_choice.h"
#include "sharing/common/seam_address.h"
#include "sharing/common/server_slot.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_connection.h"
#include "sharing/nearby/nearby_event.h"
#include "sharing/nearby/nearby_status.h"
#include "sharing/nearby/talk/talk_setup.h"
#include "speech/korean/speaker.h"

namespace tavro::app::sharing {
namespace {

// `word` is copied into the error, so the temporary string that `off` passes may end with the
// call.
std::unexpected<Error> refuse(std::string_view word) { return fail(ErrorKind::Unavailable, std::string(word)); }

// policy_refuses: a talk is refused only offline; every other share also when screens nearby are off.
bool policy_refuses(const settings::Policy& policy, bool talk_profile) {
  return talk_profile ? policy.offline : policy.nearby_off();
}

speech::SynthesizerServices talk_voices(const NearbyServices& services) {
  // `system` alone decides: while it is null, a `korean` set by the caller is passed over as well.
  if (services.talk_voices.system) return services.talk_voices;
  return {.system = core::program_system_voices(), .korean = speech::korean_speaker_load};
}

// settings_talk_voice: the talk's voice from the settings, as it reads translated lines aloud.
speech::VoiceConfig settings_talk_voice(core::App& app, const settings::Settings& settings) {
  const settings::SettingsServices services = core::program_settings_services(app);
  return talk_voice_config(
      settings::dub_voice_config(settings, core::models_dir_resolve(app, settings, std::nullopt), *services.catalogue));
}

// Nothing is synthesized or loaded through `make` here: the closure owns its copy of the
// configuration and makes a voice each time it is called, so it may outlive this start.
VoiceFactory talk_voice_factory(const NearbyServices& services, speech::VoiceConfig config) {
  if (services.talk_voice) return [make = services.talk_voice, config = std::move(config)] { return make(config); };
  return [voices = talk_voices(services), config = std::move(config)] { return talk_synthesizer_make(config, voices); };
}

}  // namespace

platform::Network& nearby_network(const NearbyServices& services) {
  if (services.network != nullptr) return *services.network;
  // Built once, on the first call without a network of the caller's, and kept until the program
  // exits, so the returned reference stays valid.
  static const std::unique_ptr<platform::Network> system = platform::linux_network();
  return *system;
}

Result<NearbyStarted> nearby_start(core::App& app, PageTexts labels, const std::optional<std::string>& address,
                                   const NearbyServices& services) {
  const std::optional<platform::Ipv4> picked = address ? platform::ipv4_parse(*address) : std::nullopt;
  core::AppState& state = app.state();
  NearbySlot& slot = nearby_slot(state);
  const settings::Settings now = state.settings_in_force();
  // Both refusals come before the first write, so they leave the slot, the session counter and the
  // running share as they were.
  if (now.profile == "viewing") return refuse(kViewing);
  const bool talk_profile = now.profile == "talk";
  if (policy_refuses(settings::load_policy(settings::policy_path(), app.env()), talk_profile)) return refuse(kPolicy);
  const ShareMode mode{.talk = talk_profile};
  std::optional<engine::LanguagePair> pair;
  TalkVoicePlan voice_plan;
  if (talk_profile) {
    const translate::LanguagePack pack = settings::effective_languages(now);
    pair = engine::LanguagePair{std::string(pack.source), std::string(pack.target)};
    voice_plan = talk_prepare(*pair, settings_talk_voice(app, now), talk_voices(services));
  }
  // The running share holds this same flag, and `nearby_look_set` reaches it too: both changes
  // show there at once and remain if the start fails further down.
  slot.server_translation->store(now.translation == "cloud");
  nearby_look_set(slot, settings::caption_style(now));
  // Taken before the address is chosen, so a start refused for its address uses up a number: with
  // share 6 running, such a start raises the counter to 7, and the later "off" carries 7.
  const std::uint64_t session = nearby_session_next();

  platform::Network& network = nearby_network(services);
  const std::optional<platform::Ipv4> seam = seam_address(app);
  const AddressChoice chosen = serving_address(app, network, picked);
  if (!chosen) return refuse(chosen.error());
  if (picked && *picked == *chosen) slot.remembered_address.replace(*chosen);
  // An empty `seam` equals no address, so without one only a private address passes.
  if (!net::is_private(*chosen) && *chosen != seam) return refuse(kNotPrivate);

  // From here a failure leaves sharing off: the windows that showed the old share are told so.
  const bool stopped = nearby_server_stop(slot);
  auto off = [&](const Error& error) {
    if (stopped) nearby_emit_off(app);
    return refuse(std::string(kUnavailable) + error.message);
  };
  auto token = random_token();
  if (!token) return off(token.error());
  auto listener = server_listener_open(*chosen, services.listen);
  if (!listener) return off(listener.error());

  const std::string host = platform::ipv4_text(*chosen) + ":" + std::to_string(listener->port);
  std::string url = "http://" + host + "/" + *token + "/";
  auto server = std::make_shared<NearbyServer>();
  server->token = std::move(*token);
  server->host = host;
  server->texts = page_texts_clean(std::move(labels));
  server->server_translation = slot.server_translation;
  server->look.replace(nearby_look(slot));
  server->clock = &app.clock();
  server->connections = connections_of(nearby_slot(app.state()).connections);
  if (pair) server->talk = talk_build(*pair, voice_plan.voiced, mode.max);
  const ThreadStart spawn = services.spawn ? services.spawn : ThreadStart(&base::spawn_thread);
  std::optional<VoiceWorker> voice;
  if (server->talk && voice_plan.config) {
    voice = voice_worker_start(talk_voice_factory(services, std::move(*voice_plan.config)), server, spawn);
  }

  auto stop = std::make_shared<net::ServeStop>();
  StatusPush on_status = nearby_on_status(app, session, mode, pair, services.listeners_changed);
  const ConnectionHandler handler = services.connection ? services.connection : ConnectionHandler(&nearby_connection);
  base::Thread thread = listener_thread_start(
      spawn, "tavro-nearby",
      [socket = std::make_shared<base::UniqueFd>(std::move(listener->socket)), stop, server, on_status, handler,
       spawn]() mutable { nearby_serve(std::move(*socket), stop, server, on_status, handler, spawn); });

  // The listener may already be serving here; the flag is atomic and reads false until this store.
  server->confirmations_open.store(slot.confirmations_open.load());
  auto running = std::make_shared<NearbyRunning>();
  running->url = url;
  running->mode = mode;
  running->stop = std::move(stop);
  running->listener = std::move(thread);
  running->server = std::move(server);
  if (voice) {
    running->voice_worker = std::move(voice->thread);
    running->voice = std::move(voice->jobs);
  }
  // A share another start stored meanwhile is displaced (and its listener stopped as it goes).
  server_place(slot, std::move(running), nearby_server_stop_running);
  // Sent once the slot holds the share, so a window that asks for the status on this event can
  // find it.
  nearby_emit(app, session, true, {}, mode);
  return NearbyStarted{session, std::move(url), mode};
}

}  // namespace tavro::app::sharing
