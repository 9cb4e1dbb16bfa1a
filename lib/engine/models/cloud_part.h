// The cloud part of a translator: the session's cloud translator (the Gemini API with the user's key, or Vertex AI
// through the maker's token service) beside the device engine, with the route table and the failure record of
// translate::EngineBackend. Built each time the translation model is loaded; a temporary translator gets a copy
// with a failure record of its own. Also the model a shown line is retranslated with.
//
//   auto backend = cloud_translator_build(config.cloud, device, events);   // the device alone without a cloud
//   auto temporary = cloud_part_clone(*backend, device);                   // its failures are its own
//   auto call = retranslate_model_call(line, *backend);                    // none: "no-stronger-model"
//
// The key never reaches a text: a refused client sends "cloud-unavailable" with the client's reason, and a
// service address that is not https builds no translator, so the key is never sent in clear.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/services/retranslation.h"
#include "engine/session_config.h"
#include "translate/requests/engine_backend.h"
#include "translate/requests/shared_engine.h"

namespace tavro::engine {

// kRetranslateTokens: the answer limit of a retranslation.
inline constexpr std::int32_t kRetranslateTokens = 300;

// cloud_translator_build: a backend over `device` and, with a configuration: a Gemini client when there is no
// token service or the trimmed key is not blank (the trimmed key; the override trimmed, without its trailing
// "/"; the stronger model only while its switch is on), else a Vertex client over the token source (3, 8, 15
// and 30 s). A Gemini client that cannot be made sends the notice "cloud-unavailable" with its reason ("no API
// key") and leaves the device alone. The route table is fetched only for a translator through the token service
// with a blank key. `clock` (which must outlive the backend) times the clients and the failures.
std::unique_ptr<translate::EngineBackend> cloud_translator_build(const std::optional<CloudTranslation>& config,
                                                                 translate::EngineHandle device,
                                                                 base::Sender<Event>& events,
                                                                 base::Clock& clock = base::system_clock());

// cloud_part_clone: the same translator (a copy of the Gemini client, or the Vertex client sharing its agent and
// tokens), `device` and the same route table, with an empty failure record, no failures and the device as the
// last route.
std::unique_ptr<translate::EngineBackend> cloud_part_clone(const translate::EngineBackend& part,
                                                           translate::EngineHandle device);

// stronger_model_name: the stronger model of a Gemini client that has one; none for Vertex, another
// translator or no cloud.
std::optional<std::string> stronger_model_name(const translate::EngineBackend& part);

// retranslate_model_call: the model a shown line is retranslated with: none for a line already refined or
// retranslated; the stronger model when the Gemini client has one; the cloud translator's own model for a
// device or fallback line; else none. The call owns copies of what it uses (it may outlive the backend), asks for
// at most kRetranslateTokens and gives a failure as its display text.
std::optional<StrongerModelCall> retranslate_model_call(const Event::Line& line, const translate::EngineBackend& part);

}  // namespace tavro::engine
