/*
 * Plays a timed script of payloads to the followers and the app. preview_play waits for each
 * entry's time, completes its payload from the settings in force and passes it to
 * scripted_payload_send, which hands it to the followers and then emits it. A raised stop flag
 * ends the play during a wait; after the last entry it waits on until one is raised, and the
 * answer is the last notes payload reached.
 */
#include "engine_host/preview_play.h"

#include <algorithm>

#include "core/app.h"
#include "engine_host/event_fanout.h"
#include "engine_host/payloads/state_payloads.h"
#include "settings/languages/languages.h"
#include "settings/languages/video_language.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

bool any_raised(std::span<const engine::SharedFlag> stops) {
  return std::ranges::any_of(stops, [](const engine::SharedFlag& flag) { return engine::flag_is_set(flag); });
}

// False for a missing key or a value that is not a string; the type is tested first because
// get_ref throws on a mismatch.
bool member_is(const json& payload, const char* key, std::string_view value) {
  const auto found = payload.find(key);
  return found != payload.end() && found->is_string() && found->get_ref<const std::string&>() == value;
}

// Sleeps in steps until `due`; false when a stop flag was raised first.
bool wait_until_due(base::Clock& clock, base::SteadyTime due, std::span<const engine::SharedFlag> stops) {
  for (;;) {
    // The flags are looked at before the time, so a raised stop wins even over an entry that is
    // already due.
    if (any_raised(stops)) return false;
    const base::SteadyTime now = clock.now();
    if (now >= due) return true;
    // No sleep is asked to last longer than kPreviewStep, so a stop raised meanwhile is noticed
    // after about one step.
    clock.sleep_until(std::min(due, now + kPreviewStep));
  }
}

}  // namespace

void scripted_payload_send(app::core::App& app, HostFollowers& followers, json& payload, const ScriptedSend& send) {
  // Runs first because it takes the payload by reference and may change it; the masked copy and
  // the later followers then see the change.
  follower_do("phones_room_apply", [&] { followers.phones_room_apply(payload, send.mask); });
  const std::optional<json> masked = follower_ask(
      "personal_masked", [&] { return followers.personal_masked(payload, send.mask); }, std::optional<json>());
  // The kept last state and the nearby room get the masked copy when there is one; saved notes,
  // subtitles and the emitted event get the payload itself.
  if (send.last_state != nullptr && member_is(payload, "kind", "state")) {
    send.last_state->replace(masked ? *masked : payload);
  }
  follower_do("nearby_room_apply", [&] { followers.nearby_room_apply(masked ? *masked : payload); });
  follower_do("saved_notes_take_event", [&] { followers.saved_notes_take_event(payload); });
  if (send.heard) follower_do("subtitles_keep_line", [&] { followers.subtitles_keep_line(*send.heard); });
  follower_do("subtitles_keep_line", [&] { followers.subtitles_keep_line(payload); });
  (void)app.emitter().emit_all("engine", payload);
}

std::optional<json> preview_play(app::core::App& app, HostFollowers& followers,
                                 std::span<const engine::SharedFlag> stops,
                                 app::core::Guarded<std::optional<json>>& last_state,
                                 std::atomic<std::uint64_t>& last_line, std::span<const PreviewEntry> script) {
  base::Clock& clock = app.clock();
  const base::SteadyTime start = clock.now();
  std::optional<json> last_notes;
  for (const PreviewEntry& entry : script) {
    // Times count from `start`, not from the entry before, so delays do not add up; an entry whose
    // time has passed is sent at once.
    if (!wait_until_due(clock, start + std::chrono::milliseconds(entry.at_ms), stops)) return last_notes;
    json payload = entry.payload;
    if (!payload.is_object()) continue;
    // Read anew for each entry, so a settings change during the play counts from the next entry.
    const settings::Settings settings = app.state().settings_in_force();
    if (member_is(payload, "state", "listening")) {
      if (auto basis = settings::language_basis(settings)) payload["video_language"] = std::move(*basis);
      const translate::LanguagePack pack = settings::effective_languages(settings);
      payload["languages"] = languages_payload(settings, {.source = pack.source, .target = pack.target});
    }
    const bool is_line = member_is(payload, "kind", "line");
    if (is_line) {
      const auto id = payload.find("id");
      const bool whole = id != payload.end() && id->is_number_integer();
      // Only an id of 0 or more is stored, since -1 read as std::uint64_t would become a huge
      // number; other ids leave last_line as it was.
      if (whole && (id->is_number_unsigned() || id->get<std::int64_t>() >= 0))
        last_line.store(id->get<std::uint64_t>());
    }
    if (member_is(payload, "kind", "notes")) last_notes = payload;

    std::optional<json> heard;
    if (is_line) {
      // The line is given the two seconds up to now as its time: at t = 5 from 3 to 5, at t = 1.5
      // from 0 to 1.5.
      const double t = std::chrono::duration<double>(clock.now() - start).count();
      const auto id = payload.find("id");
      heard = json{{"kind", "heard"},
                   {"id", id != payload.end() ? *id : json(nullptr)},
                   {"from", std::max(t - 2.0, 0.0)},
                   {"to", t}};
    }
    scripted_payload_send(app, followers, payload,
                          {.mask = settings.mask_personal, .last_state = &last_state, .heard = heard});
  }
  // Each pass sets a new due time, so the loop ends only when a flag is raised; with an empty
  // `stops` it has no end.
  while (wait_until_due(clock, clock.now() + kPreviewStep, stops)) {
  }
  return last_notes;
}

}  // namespace tavro::app::engine_host
