#include "sharing/nearby/sharing_followers.h"

#include "core/app.h"
#include "settings/apply.h"
#include "settings/caption_style.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/room_feed.h"
#include "sharing/nearby/sharing_hooks.h"

namespace tavro::app::sharing {

using settings::Effect;
using settings::SettingsChange;
using settings::SettingsFollower;

SettingsFollower sharing_translation_settings_follower(core::App& app) {
  return {.name = "sharing_translation", .follow = [&app](const SettingsChange& change) {
            const bool on = change.settings.translation == "cloud";
            nearby_slot(app.state()).server_translation->store(on);
            phones_slot(app.state()).server_translation->store(on);
          }};
}

SettingsFollower phones_theme_settings_follower(core::App& app) {
  return {.name = "phones_theme", .follow = [&app](const SettingsChange& change) {
            phones_theme_set(phones_slot(app.state()), settings::theme_word(change.settings));
          }};
}

SettingsFollower nearby_remask_settings_follower(core::App& app) {
  return {.name = "nearby_remask",
          .when = [](const SettingsChange& change) { return change.sets_off(Effect::Remask); },
          .follow = [&app](const SettingsChange&) { nearby_remask(app); }};
}

SettingsFollower nearby_reset_settings_follower(core::App& app) {
  return {.name = "nearby_reset",
          .when = [](const SettingsChange& change) { return change.sets_off(Effect::RoomReset); },
          .follow = [&app](const SettingsChange&) { set_confirmation_input(nearby_slot(app.state()), true); }};
}

SettingsFollower sharing_stop_settings_follower(core::App& app) {
  return {.name = "sharing_stop",
          .when = [](const SettingsChange& change) { return change.sets_off(Effect::SharingStop); },
          .follow = [&app](const SettingsChange&) { sharing::sharing_stop(app); }};
}

SettingsFollower nearby_style_settings_follower(core::App& app) {
  return {.name = "nearby_style", .follow = [&app](const SettingsChange& change) {
            nearby_look_set(nearby_slot(app.state()), settings::caption_style(change.settings));
          }};
}

core::MeetingFollower nearby_meeting_follower(core::App& app) {
  return {.name = "nearby_room",
          .starting =
              [&app](const core::MeetingStarting& starting) {
                set_confirmation_input(nearby_slot(app.state()), starting.recorded);
              },
          .stopping = [&app] { set_confirmation_input(nearby_slot(app.state()), true); }};
}

}  // namespace tavro::app::sharing
