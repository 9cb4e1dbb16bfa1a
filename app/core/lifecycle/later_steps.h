// Steps of the start-up, the exit and the tray that belong to features not built yet, each under its owner's
// name in the place its caller runs it. Each does nothing (or answers "nothing") until its feature fills in
// its body; the callers already run them in order.
//
// Built functions that tools/unreached lists because their callers belong to these features:
//   saved meetings: ended_ask_close (the held state change calls it when the kept meeting is freed), marks_json,
//     and of the meetings feature (app/meeting) saved_notes_delete_all and ended_card_sample (preview mode's)
//   meeting context: glossary_set_fourth, glossary_set_fifth, heard_terms_new; personal_find (the masking of
//     personal details)
//   phones: phone_audio_push; the lock screen's caption, which reads live_activity
//   connected mode: link_parse (its connect reads the link), certificate_dns_names (the joined computer's name)
//   my speech's "my-line" filter: room_and_captions_listeners; the about page: model_credit_entries; the settings
//     load from the former folders: settings_folder_candidates
//   preview mode's packs and pretended downloads: preview_packs, preview_download_steps
//   preview mode (os::preview_*): preview_windows, preview_meeting_script, preview_my_lines, preview_notes_at,
//     preview_ended_notes, preview_sample_notes, and of its meeting script caption_line_new, script_draft_step
//     and script_partial_step
//   the crash report's commands (os::CrashRecords): pending_text_set, pending_text, crash_wanted_take and
//     crash_discard; the problem report reads the recent events through recent_event_lines
//   OS integration and reports: folder_of (the run markers' folder, beside the settings TAVRO_CONFIG names),
//     EngineSlot::engine_capture_state (improve_model_id reads it)
//   deleting the local data: subtitles_files_remove (the kept subtitles in the saved-notes folder)
//   assist: my_voice_delete_in (deleting all local data); clipboard_history_find (the clipboard history match),
//     SettingsInForce::replace (the selection's commands); engine_loading_check (my speech waits with it before
//     it listens)
//   virtual camera: text_tail; camera_register (the camera's registration)
//   updates, reports, shortcuts, preview: update_endpoint (no update host in this build), and of the update
//     commands update_status_info, updater_install and update_package_install; improve_mark, improve_model_id,
//     and for the improvement commands candidates_count, candidates_snapshot, mask_terms, improve_preview_lines,
//     contributions_to_json, contribution_from_json, contribution_batches and improve_upload_batch; report_safe_text,
//     report_settings_values, contributions_clean, preview_slide_lines, preview_window_list, system_problem_json; the
//     settings page's shortcut commands will call shortcut_change, shortcut_restore, shortcuts_pause_set and
//     shortcuts_status_list; the crash offer and the problem report crash_window_task and report_window_task
//   the preview meeting's thread (preview_host_body): preview_play, which plays the scripted meeting
//   the account (app/account, lib/account): the account commands'
//     the uploads' crash_report_upload, improve_upload, improve_delete_remote and account_error_kind; the
//     privacy status's account_signed_in; unix_now
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/engine_slot/host_run.h"
#include "core/windows/windows.h"
#include "engine/notice.h"
#include "engine/session_config.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// --- OS integration, updates, reports, usage and preview mode ---
// data_folder_migrate: moves data of the former application identifier (there is none here).
void data_folder_migrate(App& app);
// preview_windows_open: opens the windows preview mode asks for at start (preview_windows).
void preview_windows_open(App& app);
// preview_host_body: the scripted preview session, run on the host thread that preview_host_start installs
// (only while preview_enabled); `run_base` is the run's number times 100. Returns at once until the preview
// meeting's thread is built, which plays its script through preview_play ("engine_host/preview_play.h").
void preview_host_body(App& app, std::uint64_t run_base, HostStart start);

// --- meetings ---
// meeting_housekeeping: starts the saved notes' retention thread (MeetingHooks::housekeeping).
void meeting_housekeeping(App& app);
// notes_saving_announce: while notes saving is on, emits its status to the pages (MeetingHooks).
void notes_saving_announce(App& app);
// notes_record_reset: empties the meeting record, telling the pages when saving or marks were on
// (MeetingHooks::record_reset).
void notes_record_reset(App& app);

// --- account ---
// cloud_access_attach: the account service's token sources into a session's configuration: the cloud
// features' one when `config` holds no cloud key of the user's own, the boosted recognition's one
// (config.boost_route) when `boost`. Attaches nothing: there is no account service client yet.
void cloud_access_attach(App& app, engine::SessionConfig& config, bool boost);

// --- model set-up and phones ---
void setup_flow_start_checks(App& app);

// --- starting listening ---
// start_session: the body of the page command start: the App's start_listening (AppParts), when it has one.
void start_session(App& app);

// --- the engine ---
// engine_end_within: ends the live session and waits up to 10 seconds for its host thread, on the App's
// clock; a host still running then is let go.
void engine_end_within(App& app);

}  // namespace tavro::app::core
