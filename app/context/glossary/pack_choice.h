// Which glossary packs a session uses: the chosen packs its translation reads (the `term_packs` setting) and the
// candidate packs it may turn on by itself when it hears their terms (`auto_term_packs`). Both are read from
// the built-in table and the glossaries folder on every call.
//
//   glossary_terms_for_translation(app, config, ids);                    // config.chosen_packs, session_names
//   glossary_terms_for_session(app, config, settings.auto_term_packs, settings.term_packs, viewing);
//   std::vector<translate::GlossaryPack> now = glossary_terms_for_settings(app, settings);   // a running session's
//
// Any thread.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/records/event_followers.h"
#include "core/records/guarded.h"
#include "core/records/meeting_followers.h"
#include "engine/session_config.h"
#include "settings/followers.h"
#include "settings/record.h"
#include "translate/glossary/glossary_pack.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::context {

// chosen_pack_ids: the `term_packs` ids a session's translation takes: "ko-slang" left out unless the profile
// is "viewing".
std::vector<std::string> chosen_pack_ids(const settings::Settings& settings);

// glossary_terms_for_translation: every pack that reads whose id is in `ids`, in listing order (an unknown id is
// ignored; two user packs of one id both come): the names packs become the configuration's session names, the
// others its chosen packs. Empty `ids` clear both without reading the folder.
void glossary_terms_for_translation(const core::App& app, engine::SessionConfig& config,
                                    std::span<const std::string> ids);

// pack_candidates: the packs that read, in listing order, whose speech is exactly `speech` and whose id is
// not in `chosen`; while `viewing` the built-in terms packs but "idioms", "business" and "ko-slang" (so
// "sports" too), else the field packs (is_field_pack).
std::vector<translate::GlossaryPack> pack_candidates(const core::App& app, std::string_view speech,
                                                     std::span<const std::string> chosen, bool viewing);

// glossary_terms_for_session: the configuration's candidate packs become pack_candidates for its speech
// language, or none when `enabled` is false.
void glossary_terms_for_session(const core::App& app, engine::SessionConfig& config, bool enabled,
                                std::span<const std::string> chosen, bool viewing);

// glossary_terms_for_settings: the candidate packs of a session of `settings` (its languages in effect, its
// `term_packs`, its profile); empty when `auto_term_packs` is off.
std::vector<translate::GlossaryPack> glossary_terms_for_settings(const core::App& app,
                                                                 const settings::Settings& settings);

// HeardPacks: the ids of the glossary packs the running session turned on by what it heard, each once; the
// engine host's followers add them, the glossary packs list reads them.
struct HeardPacks : core::Guarded<std::vector<std::string>> {};
// heard_packs: this App's (one of AppState::features).
HeardPacks& heard_packs(const core::App& app);

// heard_packs_follower: the meeting's follower of the packs the running session turned on by what it heard:
// the pack of a "pack on" notice joins the heard packs once, after the pages have the notice. Only the
// host's thread adds, so a copy cannot miss another add.
core::EventFollower heard_packs_follower(core::App& app);
// heard_packs_meeting_follower: a host starts: the heard packs are the running session's, and a new session has
// turned none on yet.
core::MeetingFollower heard_packs_meeting_follower(core::App& app);

// glossary_candidates_settings_follower: every change that leaves a running session running hands it the
// candidate packs of the settings now (glossary_terms_for_settings) through its controls: the folder's files may
// have changed as well. A new session reads them itself.
settings::SettingsFollower glossary_candidates_settings_follower(core::App& app);

}  // namespace tavro::app::context
