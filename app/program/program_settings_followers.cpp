#include "program/program_settings_followers.h"

#include "assist/my_speech/my_speech.h"
#include "context/glossary/pack_choice.h"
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
#include "meeting/record/meeting_record.h"
#include "sharing/nearby/sharing_followers.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::program {

settings::SettingsFollowers program_settings_followers(core::App& app) {
  return {
      core::improvement_samples_settings_follower(app),
      assist::my_speech_settings_follower(app),
      core::session_pack_settings_follower(app),
      core::video_language_settings_follower(app),
      core::theme_follow_settings_follower(app),
      core::settings_event_settings_follower(app),
      core::caption_sample_settings_follower(app),
      sharing::sharing_translation_settings_follower(app),
      sharing::phones_theme_settings_follower(app),
      core::theme_windows_settings_follower(app),
      meeting::saved_notes_settings_follower(app),
      core::voice_capture_settings_follower(),
      core::phone_model_settings_follower(),
      core::usage_counts_settings_follower(app),
      core::duck_level_settings_follower(app),
      core::keep_warm_settings_follower(app),
      core::prepare_settings_follower(app),
      core::condensed_settings_follower(app),
      core::glossary_settings_follower(app),
      context::glossary_candidates_settings_follower(app),
      core::on_top_settings_follower(app),
      core::captions_look_settings_follower(app),
      core::room_protection_settings_follower(app),
      core::notes_protection_settings_follower(app),
      sharing::nearby_remask_settings_follower(app),
      sharing::nearby_reset_settings_follower(app),
      sharing::sharing_stop_settings_follower(app),
      meeting::notes_saving_settings_follower(app),
      viewing::subtitles_keeping_settings_follower(app),
      core::captions_relayout_settings_follower(app),
      core::session_profile_settings_follower(app),
      core::missing_model_settings_follower(app),
      core::band_settings_follower(app),
      core::shortcuts_settings_follower(app),
      core::captions_place_settings_follower(app),
      core::room_view_settings_follower(app),
      core::tray_settings_follower(app),
      sharing::nearby_style_settings_follower(app),
      core::watcher_settings_follower(app),
      core::restart_settings_follower(app),
  };
}

}  // namespace tavro::app::program
