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
// Where things are (paths under "engine/"), in layers from the bottom up (a file includes only its own layer
// and those below it; tools/tree-layers.txt holds the order, `ctest -L tree` checks it):
//   the cells the records hold:
//     own_sound/     keeping the program's own sound out: hush.h, playback_levels.h (the echo leak check)
//     shared_whisper/ one GPU Whisper model shared by its users: whisper_settings.h (requests, their equality,
//                  ids), whisper_slot.h (the slot in MicShare, load tickets, claims), shared_model.h (the
//                  shared model and Handle, one recognizer per user)
//   the records and interfaces; the public face, at the top:
//     session_config.h     SessionConfig: everything a session needs, and how it clones
//     event.h              Event (21 variants), with session_status.h (SessionStatus) and notice.h (Notice)
//     command.h            Command (29 variants), the quiet and line-work classes
//     controls.h           Controls and every control operation; context_store.h, pack_slot.h
//     shared_values.h      flags and slots shared between a session's threads
//     mic_share.h          MicShare: the one-microphone share the application makes once
//   services/      the least interfaces of the parts the start-up hands work to, named as their owners name
//                  them, and the records they carry: engine_services.h bundles them; the worker's pace
//                  (pace_state.h), loading texts (loading_status.h), the session's hold on the shared engine
//                  and its starter (model_hold.h, engine_starter.h), the recent lines' record
//                  (retranslate_shared.h), a missing term rendering (term_mention.h), the plain model requests
//                  and the reply helper (plain_requests.h), the device model request and the ids of the lines
//                  an answer cites (device_model_request.h)
//   threads/       the threads and their names: engine_thread.h (ThreadStarter), thread_names.h, role_guard.h
//                  (the panic guard), deferred_starters.h (threads started on first use)
//   the parts a session is made of:
//     languages/   the languages of a session: supported_language.h (those a user may choose),
//                  language_codes.h (tags, pair sides, packs, scripts), language_watch.h (roles, directions,
//                  speakers' languages), language_detection.h (the spoken-language vote and line checks),
//                  session_languages.h (the watch of a session), extra_packs.h (packs and routes of the
//                  languages a session did not name)
//     cloud/       the engine's side of the cloud clients: gemini_cloud_model.h (the cloud model of
//                  services/cloud_model.h)
//     stretches/   cutting and finishing spoken stretches: cut_points.h, stretch_tracker.h, word_confidence.h,
//                  word_doubt.h, backchannel.h, voice_change.h, line_finish.h, second_opinion.h, sentence.h
//     speakers/    the speakers thread ("tavro-speakers"): speaker_thread.h, speaker_numbers.h, voice_tracker.h,
//                  speakers_notice.h; separation_step.h, the voice separation step; separation_push.h, the
//                  separator's push and flush
//     lines/       a finished line's way out: line_output.h, list_throttle.h (the unsure-word throttle), the
//                  loop's later steps (loop_steps.h: FinishedPiece, LoopSteps), the session's recent lines
//                  (recent_lines.h), term_mentions.h, text_measures.h
//     shared_mic/  one microphone lent between two people: lent.h (lending, Lent), recognize_on_lent.h (a
//                  borrower's check), language_match.h, lent_steps.h (the loop's steps around the share, the
//                  other side, the speakers thread and capture instants)
//     face_to_face/ whose turn it is at one table: turns.h, turn_probe.h
//     voices/      voice_separation.h: the session's captured blocks through the voice separation
//     translation/restart/ a failed translation engine: translation_health.h (failure verdicts), restart_slot.h
//                  (the worker's restart), translation_restart.h (the restart thread), speed_probe.h
//     models/      placing and loading a session's models: placement.h, recognizer_plan.h, session_models.h,
//                  recognizer_recovery.h, models_in_order.h, library_translation.h, translation_model_load.h,
//                  loaded_translator.h, handle_model.h, kept_slot.h, kept_record.h, live_warm_share.h, audio_keeper.h,
//                  face_to_face.h, session_model.h (the session's model for the workers without a translator of their
//                  own), cloud_part.h (a translator's cloud part), placeholders.h (the placeholder recognizers)
//     notes/       the live meeting notes: the lines they are made from (notes_lines.h), the keeper and its
//                  records (notes_keeper.h), the rounds (notes_rounds.h) on their two request paths
//                  (notes_model.h), reading the model's answer (notes_answer.h), grounding and merging it
//                  (notes_merge.h), shortening the summary (summary_shortening.h), the worker's notes
//                  (session_notes.h)
//     other_side/  the other side's lines and their device check
//     boost/       Boost recognition beside the device recognizer
//     publish/     publishing a finished line: line_publish.h, speaker_labels.h, self_naming.h, line_offers.h
//                  (refinement requests, the second pass)
//     ask/         questions over the meeting, and the picks of the questions path (ask_picks.h)
//     slides/      the worker's idle units for slides and notes: slides_and_notes.h; a slide's lines
//                  (slide_lines.h), their translation (slide_state.h) and the session's slides (session_slides.h)
//     requests/    the worker's answers to the application's requests: worker_requests.h, list_operations.h;
//                  the meeting work a translating session serves itself (session_requests.h), the views of the
//                  recent lines they read (recency_views.h)
//     rework/      lines already shown: the threads that improve them (retranslation_thread.h), the
//                  heard-language correction (heard_language.h, caption_correction.h)
//   the workers:
//     translation/ the translation worker ("tavro-translate", translation_turns.h) and its turn loop
//                  (turn_loop.h): give_way.h, finishing_filter.h, line_join.h, translate_text.h, draft_sink.h,
//                  translator_draft_text.h, audience_translations.h, translator_upkeep.h, cloud_health.h,
//                  translation_notices.h, translation_speed.h, behind_rules.h
//     captions/    sessions that only caption: the caption worker ("tavro-transcribe", caption_worker.h), its
//                  stop gate (stop_gate.h), its commands (caption_commands.h), its finished lines (caption_line.h),
//                  what they work on (caption_work.h) and its links to the notes and other side's threads
//                  (companion_links.h)
//     listen/      the session loop (live_session_loop.h) and what it reads: audio_intake.h, capture_input.h,
//                  recording_input.h, phone_audio.h, kept_audio_input.h, voice_gate.h, block_peaks.h,
//                  session_terms.h (the recognizers' boost words)
//     watch/       the watcher that listens outside a session: watch.h
//   start-up and the live session:
//     startup/     the start-up's decisions (pipeline.h), the threads it starts (recognition_thread.h,
//                  worker_threads.h)
//     live_session.h       live_session_start, the LiveSession handle, live_session_stop
//   testing/       fakes of the services and shared test fixtures (target tavro_engine_testing)
#pragma once

#include "engine/controls.h"
#include "engine/live_session.h"
