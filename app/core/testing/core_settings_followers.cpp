#include "core/testing/core_settings_followers.h"

#include "core/caption_window/band.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_sample.h"
#include "core/caption_window/notes_window.h"
#include "core/commands/phone_model.h"
#include "core/ducking/ducking.h"
#include "core/engine_slot/settings_followers.h"
#include "core/improve_mark.h"
#include "core/program_settings/settings_commands.h"
#include "core/program_settings/theme.h"
#include "core/tray/shortcut_keys.h"
#include "core/tray/tray.h"
#include "core/usage_hooks.h"
#include "core/usage_steps.h"
#include "core/window_actions/front.h"
#include "core/window_actions/live_windows.h"

namespace tavro::app::core::testing {

settings::SettingsFollowers core_settings_followers(App& app) {
  return {
      improvement_samples_settings_follower(app),
      session_pack_settings_follower(app),
      video_language_settings_follower(app),
      theme_follow_settings_follower(app),
      settings_event_settings_follower(app),
      caption_sample_settings_follower(app),
      theme_windows_settings_follower(app),
      voice_capture_settings_follower(),
      phone_model_settings_follower(),
      usage_counts_settings_follower(app),
      duck_level_settings_follower(app),
      keep_warm_settings_follower(app),
      prepare_settings_follower(app),
      condensed_settings_follower(app),
      glossary_settings_follower(app),
      on_top_settings_follower(app),
      captions_look_settings_follower(app),
      room_protection_settings_follower(app),
      notes_protection_settings_follower(app),
      captions_relayout_settings_follower(app),
      session_profile_settings_follower(app),
      missing_model_settings_follower(app),
      band_settings_follower(app),
      shortcuts_settings_follower(app),
      captions_place_settings_follower(app),
      room_view_settings_follower(app),
      tray_settings_follower(app),
      watcher_settings_follower(app),
      restart_settings_follower(app),
  };
}

std::function<settings::SettingsFollowers(App&)> core_settings_followers_with(
    std::function<settings::SettingsFollowers(App&)> more) {
  return [more = std::move(more)](App& app) {
    settings::SettingsFollowers list = core_settings_followers(app);
    for (settings::SettingsFollower& follower : more(app)) list.push_back(std::move(follower));
    return list;
  };
}

}  // namespace tavro::app::core::testing
