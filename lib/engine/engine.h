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
// Headers:
//   session_config.h     SessionConfig: everything a session needs, and how it clones
//   event.h              Event (21 variants), with session_status.h (SessionStatus) and notice.h (Notice)
//   command.h            Command (29 variants), the quiet and line-work classes
//   live_session.h       live_session_start, the LiveSession handle, live_session_stop
//   controls.h           Controls and every control operation; context_store.h, pack_slot.h
//   pipeline.h           the start-up's decisions: pipeline, notes at start, glossary, term tables
//   pace_state.h         the translation worker's pacing record and its start values
//   thread_names.h       the engine's thread names, the fatal sentences and the role names
//   engine_thread.h      ThreadStarter, the 2 MiB stack and the four start policies
//   role_guard.h         the panic guard of the main workers
//   recognition_thread.h, worker_threads.h   what "tavro-listen", "tavro-translate", "tavro-transcribe" run
//   deferred_starters.h  the one-shot starters of "tavro-notes" and "tavro-others"
//   engine_slot.h, engine_starter.h          the session's hold on the shared translation engine
//   command_queue.h      the give-way tests of the worker's long model calls
//   draft_sink.h         streamed drafts, at most one every 800 ms
//   loading_status.h     each loading text once per session
//   sentence.h           ends_sentence
//   kept_record.h        packing loaded recognisers for the warm-up share
//   placeholders.h       the Stopped and Gone recognisers, parakeet_warm_up
//   voice_gate.h         a voice detector boxed for utterance bounds
//   speakers_notice.h    the speakers thread's "speakers-unavailable" callback
//   capture_input.h      the session's audio input over the program's audio capture
//   recording_input.h, phone_audio.h        recordings (paced or to the end) and phones as session input
//   live_session_loop.h  the session loop: intake, stretches, partials and lines (audio_intake.h,
//                        stretch_tracker.h, hush.h, caption_state.h, line_output.h)
//   speaker_thread.h     the speakers thread: voice labels into speaker numbers (speaker_numbers.h,
//                        voice_tracker.h); separation_step.h, the voice separation step
//   self_naming.h        speakers who introduce themselves get their name as their label
//   cut_points.h, line_finish.h, second_opinion.h, recognizer_recovery.h
//                        cutting long stretches, finishing lines, the check recogniser, recogniser failures
//   placement.h, recognizer_plan.h           where recognisers go by free memory, and what a session loads
//   session_models.h     the session loop's recogniser loading and reloading over the plan
//   kept_slot.h, live_warm_share.h           the kept recogniser and device claims; the warm-up share
//   audio_keeper.h       the audio kept while recognisers load
//   translation_restart.h                    restarting the translation engine after 0, 2 and 8 s
//   face_to_face.h       moving recognition to the CPU for face to face
//   voice_change.h, word_confidence.h       voice changes inside a stretch; a recogniser's unsure word pieces
//   models_in_order.h    loading recognition and translation side by side or one after the other
//   translation_model_load.h, handle_engine.h, loaded_translator.h
//                        the session translator over the shared engine, handed to the worker
//   kept_audio_input.h   the chunks kept while loading, read first
//   translation_turns.h  the translation worker ("tavro-translate"): its turn loop over the command channel
//   finishing_filter.h, line_join.h          the worker's finishing filter; holding and joining lines
//   translate_text.h, translator_draft_text.h, audience_translations.h, translator_upkeep.h, cloud_health.h
//                        translating a line with streamed drafts; listener translations; pair switches; cloud
//   translation_notices.h, translation_speed.h, speed_probe.h
//                        the engine's ready, speed and falling-behind notices
//   restart_slot.h, translation_health.h, behind_rules.h
//                        restarting a failed engine; failure verdicts; skipping and drafts off when behind
//   line_publish.h       publishing a finished line (speaker_labels.h, term_mentions.h, text_measures.h,
//                        notes_lines.h, line_offers.h, heard_lines.h)
//   worker_requests.h, slides_and_notes.h, notes_pass.h, list_operations.h, retranslation_thread.h
//                        the worker's requests and idle units, notes passes, retranslation and refinement
//   shared_values.h      flags and slots shared between a session's threads
//   watch.h              the watcher that listens outside a session
//   services/            the least interfaces of the parts the start-up hands work to, named as their owners
//                        name them (session loop, workers, speakers, notes, boost, refinement, warm-up,
//                        translation engine, audio input); engine_services.h bundles them
//   testing/             fakes of those services (target tavro_engine_testing)
#pragma once

#include "engine/controls.h"
#include "engine/live_session.h"
