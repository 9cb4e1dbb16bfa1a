#include "os/preview/preview_play.h"

#include <algorithm>

#include "base/json.h"
#include "core/app.h"
#include "engine_host/payloads/state_payloads.h"
#include "settings/languages/languages.h"
#include "settings/languages/video_language.h"

namespace tavro::app::os {
namespace {

using nlohmann::json;

bool any_raised(std::span<const engine::SharedFlag> stops) {
  return std::ranges::any_of(stops, [](const engine::SharedFlag& flag) { return engine::flag_is_set(flag); });
}

// Sleeps in steps until `due`; false when a stop flag was raised first.
bool wait_until_due(base::Clock& clock, base::SteadyTime due, std::span<const engine::SharedFlag> stops) {
  for (;;) {
    if (any_raised(stops)) return false;
    const base::SteadyTime now = clock.now();
    if (now >= due) return true;
    clock.sleep_until(std::min(due, now + kPreviewStep));
  }
}

}  // namespace

void scripted_payload_send(app::core::App& app, app::core::EventFollowers& followers, json& payload,
                           const ScriptedSend& send) {
  if (send.heard) {
    json heard = *send.heard;
    app::core::EventPass pass{.payload = heard, .settings = send.settings, .heard = true};
    app::core::event_followers_run(followers, pass, app::core::FollowAt::BeforePages);
  }
  app::core::EventPass pass{.payload = payload, .settings = send.settings};
  app::core::event_followers_run(followers, pass, app::core::FollowAt::BeforePages);
  if (send.last_state != nullptr && base::json_text_member(payload, "kind") == "state")
    send.last_state->replace(pass.shown());
  (void)app.emitter().emit_all("engine", payload);
  app::core::event_followers_run(followers, pass, app::core::FollowAt::AfterPages);
}

std::optional<json> preview_play(app::core::App& app, app::core::EventFollowers& followers,
                                 std::span<const engine::SharedFlag> stops,
                                 app::core::Guarded<std::optional<json>>& last_state,
                                 std::atomic<std::uint64_t>& last_line, std::span<const PreviewEntry> script) {
  base::Clock& clock = app.clock();
  const base::SteadyTime start = clock.now();
  std::optional<json> last_notes;
  for (const PreviewEntry& entry : script) {
    if (!wait_until_due(clock, start + std::chrono::milliseconds(entry.at_ms), stops)) return last_notes;
    json payload = entry.payload;
    if (!payload.is_object()) continue;
    const settings::Settings settings = app.state().settings_in_force();
    if (base::json_text_member(payload, "state") == "listening") {
      if (auto basis = settings::language_basis(settings)) payload["video_language"] = std::move(*basis);
      const translate::LanguagePack pack = settings::effective_languages(settings);
      payload["languages"] = engine_host::languages_payload(settings, {.source = pack.source, .target = pack.target});
    }
    const bool is_line = base::json_text_member(payload, "kind") == "line";
    if (is_line) {
      const auto id = payload.find("id");
      const bool whole = id != payload.end() && id->is_number_integer();
      if (whole && (id->is_number_unsigned() || id->get<std::int64_t>() >= 0))
        last_line.store(id->get<std::uint64_t>());
    }
    if (base::json_text_member(payload, "kind") == "notes") last_notes = payload;

    std::optional<json> heard;
    if (is_line) {
      const double t = std::chrono::duration<double>(clock.now() - start).count();
      const auto id = payload.find("id");
      heard = json{{"kind", "heard"},
                   {"id", id != payload.end() ? *id : json(nullptr)},
                   {"from", std::max(t - 2.0, 0.0)},
                   {"to", t}};
    }
    scripted_payload_send(app, followers, payload, {.settings = &settings, .last_state = &last_state, .heard = heard});
  }
  while (wait_until_due(clock, clock.now() + kPreviewStep, stops)) {
  }
  return last_notes;
}

}  // namespace tavro::app::os
