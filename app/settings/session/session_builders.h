// The three live sessions the settings configure: an ordinary session (session_models), the user's own speech
// from Korean into English (my_speech_config) and translation alone (local_translation_config).
//
// Each starts from the engine's defaults, fills what the settings decide, and applies the machine policy
// (policy_to_session, with the policy services.policy reads) before it hands the session back, so no caller
// can forget it. They test the file system and read a whole recording: call them off the user interface
// thread. Failures are the texts the callers show or map to a notice; nothing is retried or written.
//
//   auto setup = tavro::app::settings::session_models(settings, services);
//   if (!setup) return refuse(setup.error().message);   // "translation_model not found"
#pragma once

#include "base/error.h"
#include "settings/record.h"
#include "settings/session/services.h"
#include "settings/session/session_setup.h"

namespace tavro::app::settings {

// session_models: the ordinary session. The configuration's recognizer is recognizer_path
// ("settings/readiness.h"), its translation engine `llama_server` with `translation_model`, and its items:
//   pack                     effective_languages
//   turn_model               end_of_turn_model_path
//   recognizer_kind          Whisper for a video whose language it detects (viewing_auto_detect), else by language;
//                            Nemotron for a Korean source with a korean_recognizer_path, which becomes the
//                            recognizer_folder, the viewing model (when found) becoming kept_whisper_folder
//   audio_source             the samples of `recording` (RecordingLoop with `recording_loop`, else Recording);
//                            else `device` unless blank, with SystemAudio, App (capture_app) or Microphone by
//                            pc_sound
//   accelerator              session_accelerator
//   translation              device_name `translation_gpu` trimmed (none when empty), in_process_wanted
//                            `translation_in_app`
//   glossary_primary         `glossary` as is
//   viewing                  the profile is "viewing"
//   dub_capture              dub_wanted and services.loopback_supported
//   speed_tier, speed_notice_flag, drafting_flag    session_speed: the tier, measure, translate_live
//   translation_off          not captions_translated
//   same_language_notes      same_language_notes_on
//   speakers                 with `speakers` on and `speaker_model` an existing file: that model,
//                            `participants` (0: none), voices = `notice_accepted` above 2, names = that and
//                            `speaker_names`
//   english_fallback_folder  `asr_fallback` unless blank or absent
//   spanish_fallback_folder  viewing_asr_model_path when it succeeds (the viewing recognizer)
//   check_model_folder       the path of a Found meeting_whisper_model
//   notes                    a meeting (is_meeting) with translated captions, unless notes_slow
//   other_side               a meeting with translated captions heard through the microphone (not pc_sound)
//   separation_folder        separation_wanted; separate_voices with it
//   language_reset           detect_other_language
// and the extras of SessionExtras.
// Fails with NotFound "<key> not found" for the first of missing_model_keys, with the error of
// recognizer_path ("viewing_asr_model not found..."), or with the error of read_recording.
Result<SessionSetup> session_models(const Settings& settings, const SettingsServices& services);

// my_speech_config: the user's own speech, Korean into English: the recognizer viewing_asr_model_path, pack
// ko-en, turn_model as above; the samples of `my_speech_recording` trimmed, played once (Recording), else the
// microphone `my_speech_device` trimmed, else `device` when `source` is "mic" and it is not blank, else the
// default microphone; accelerator, translation and glossary as in session_models; nemotron_folder
// korean_recognizer_path (the kind stays by language); extras.fast_enough unless the current reading is slow.
// Fails with NotFound "llama_server not found" or "translation_model not found" (blank or absent), with the
// error of viewing_asr_model_path, or with that of read_recording.
Result<SessionSetup> my_speech_config(const Settings& settings, const SettingsServices& services);

// local_translation_config: translation only (the selection translator, rehearsals): no recognizer; the
// translation engine, pack effective_languages, translation GPU, in-process choice and glossary as in
// session_models. Fails with NotFound "models-missing" when `llama_server` or `translation_model` is blank or
// absent.
Result<SessionSetup> local_translation_config(const Settings& settings, const SettingsServices& services);

}  // namespace tavro::app::settings
