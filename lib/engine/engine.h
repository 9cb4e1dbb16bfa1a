// The live engine: one live session from its configuration to its last event.
//
//   #include "engine/live_session.h"
//   using namespace tavro::engine;
//
//   SessionConfig config;                       // built by the application from its settings
//   config.pack = {.source = "ko", .target = "en"};
//   auto session = live_session_start(std::move(config), services);   // services: EngineServices
//   if (!session) return report(session.error().message);
//   Controls controls = *live_session_controls(*session);
//   controls_set_paused(controls, false);
//   auto event = session->events().recv_for(std::chrono::milliseconds(100));   // the host's poll
//   if (event) forward(*event);
//   // dropping `session` stops it and joins its threads
//
// Where things are (paths under "engine/"):
//   the public face, at the top:
//     session_config.h     SessionConfig: everything a session needs, and how it clones
//     event.h              Event (21 variants), with session_status.h (SessionStatus) and notice.h (Notice)
//     command.h            Command (29 variants), the quiet and line-work classes
//     live_session.h       live_session_start, the LiveSession handle, live_session_stop
//     controls.h           Controls and every control operation; context_store.h, pack_slot.h
//     shared_values.h      flags and slots shared between a session's threads
//   startup/       the start-up's decisions (pipeline.h, pace_state.h), the threads and their names
//                  (engine_thread.h, thread_names.h, role_guard.h, recognition_thread.h, worker_threads.h,
//                  deferred_starters.h), loading_status.h, the placeholder recognizers (placeholders.h)
//   listen/        the session loop (live_session_loop.h) and what it reads and writes: audio_intake.h,
//                  capture_input.h, recording_input.h, phone_audio.h, kept_audio_input.h, voice_gate.h,
//                  block_peaks.h, separation_push.h, caption_state.h, line_output.h, list_throttle.h,
//                  session_terms.h (the recognizers' boost words)
//   stretches/     cutting and finishing spoken stretches: cut_points.h, stretch_tracker.h, word_confidence.h,
//                  backchannel.h, voice_change.h, line_finish.h, second_opinion.h, sentence.h
//   models/        placing and loading a session's models: placement.h, recognizer_plan.h, session_models.h,
//                  recognizer_recovery.h, models_in_order.h, library_translation.h, translation_model_load.h,
//                  loaded_translator.h, handle_engine.h, kept_slot.h, kept_record.h, live_warm_share.h, audio_keeper.h,
//                  face_to_face.h, session_model.h (the session's model for the workers without a translator of their
//                  own)
//   translation/   the translation worker ("tavro-translate", translation_turns.h) and its turn loop
//                  (turn_loop.h): give_way.h, finishing_filter.h, line_join.h, translate_text.h, draft_sink.h,
//                  translator_draft_text.h, audience_translations.h, translator_upkeep.h, cloud_health.h,
//                  translation_notices.h, translation_speed.h, speed_probe.h, behind_rules.h
//     restart/     a failed translation engine: translation_health.h (failure verdicts), restart_slot.h (the
//                  worker's restart), translation_restart.h (the restart thread), engine_slot.h and
//                  engine_starter.h (the session's hold on the shared engine)
//   publish/       publishing a finished line: line_publish.h, speaker_labels.h, self_naming.h, term_mentions.h,
//                  text_measures.h, line_offers.h (refinement requests, the second pass)
//   requests/      the worker's answers to the application's requests: worker_requests.h, list_operations.h;
//                  the plain model requests and the reply helper (plain_requests.h), the meeting work a
//                  translating session serves itself (session_requests.h), the views of the recent lines
//                  they read (recency_views.h)
//   notes/         the live meeting notes: the lines they are made from (notes_lines.h), the keeper and its
//                  records (notes_keeper.h), the rounds (notes_rounds.h) on their two request paths
//                  (notes_model.h), reading the model's answer (notes_answer.h), grounding and merging it
//                  (notes_merge.h), shortening the summary (summary_shortening.h), the worker's notes
//                  (session_notes.h)
//   slides/        the worker's idle units for slides and notes: slides_and_notes.h; a slide's lines
//                  (slide_lines.h), their translation (slide_state.h) and the session's slides (session_slides.h)
//   rework/        lines already shown: the session's recent lines (recent_lines.h), the threads that improve
//                  them (retranslation_thread.h), the heard-language correction (heard_language.h,
//                  caption_correction.h)
//   speakers/      the speakers thread ("tavro-speakers"): speaker_thread.h, speaker_numbers.h, voice_tracker.h,
//                  speakers_notice.h; separation_step.h, the voice separation step
//   watch/         the watcher that listens outside a session: watch.h
//   captions/      sessions that only caption: the caption worker ("tavro-transcribe", caption_worker.h), its
//                  stop gate (stop_gate.h), its commands (caption_commands.h), its finished lines (caption_line.h),
//                  what they work on (caption_work.h) and its links to the notes and other side's threads
//                  (companion_links.h)
//   languages/     the languages of a session: supported_language.h (those a user may choose),
//                  language_codes.h (tags, pair sides, packs, scripts), language_watch.h (roles, directions,
//                  speakers' languages), language_detection.h (the spoken-language vote and line checks),
//                  session_languages.h (the watch of a session), extra_packs.h (packs and routes of the
//                  languages a session did not name)
//   cloud/         the engine's side of the cloud clients: gemini_cloud_model.h (the cloud model of
//                  services/cloud_model.h)
//   shared_whisper/ one GPU Whisper model shared by its users: whisper_settings.h (requests, their equality,
//                  ids), whisper_slot.h (the slot in MicShare, load tickets, claims), shared_model.h (the
//                  shared model and Handle, one recognizer per user)
//   shared_mic/    one microphone lent between two people: mic_share.h (MicShare), lent.h (lending, Lent),
//                  recognize_on_lent.h (a borrower's check), language_match.h, lent_steps.h (the loop's steps
//                  around the share, the other side, the speakers thread and capture instants)
//   own_sound/     keeping the program's own sound out: hush.h, playback_levels.h (the echo leak check)
//   voices/        voice_separation.h: the session's captured blocks through the voice separation
//   services/      the least interfaces of the parts the start-up hands work to, named as their owners name
//                  them; engine_services.h bundles them
//   testing/       fakes of those services and shared test fixtures (target tavro_engine_testing)
#pragma once

#include "engine/controls.h"
#include "engine/live_session.h"
