// Translation: finished caption lines of a language pair become translations through a local language model
// (the llama.cpp server child or the model in this process) behind one shared engine, with the checks around it.
//
//   namespace tr = tavro::translate;
//   tavro::base::StopFlag stop{false};
//   auto engine = tr::shared_engine_create(config, stop, engines);   // one engine per configuration
//   if (!engine) return report(engine.error().display());
//   tr::Translator translator(*tr::pack_by_code("en-ko"), std::move(glossary),
//                             std::make_unique<tr::EngineBackend>(*engine));
//   auto line = tr::translate_request_run(translator, "We are not shipping on Friday.", show_progress);
//
// Where things are (paths under "translate/"); a file includes only its own layer and those listed after it
// here (tools/tree-layers.txt holds the order, `ctest -L tree` checks it):
//   the translator and its records, at the top:
//     translator.h, translator_drafts.h   the Translator of one pair: lines, drafts, advance, batches
//     translate_checked.h                 the term-protecting way of translating one line
//     translation_finish.h                the end of every line's translation (refusals, glosses, repeats)
//     messages.h, tone.h, polish.h        a line's chat turns, the user's tone, polishing the user's text
//     model.h, translation_error.h        the model contract (ChatMessage, TranslationModel) and its error
//     cloud_translator.h                  the optional cloud model a line may go to
//     boost_routes.h                      the route table: which pairs may go to the cloud now
//   requests/    shared_engine.h (one engine per configuration), request_queue.h, request_timer.h,
//                request_tools.h, engine_backend.h, model_chat.h (every chat call)
//   server/      the llama.cpp server child: server_handle.h, server_start.h, server_command.h, server_child.h,
//                server_devices.h, server_log.h, server_protocol.h, chat_body.h, answer_stream.h,
//                http_client.h, curl_global.h (libcurl's set-up, for every library); in_process_chat.h (the
//                protocol's requests to the model in this process)
//   in_process/  in_process.h (the opener slot and its status), in_process_decision.h, in_process_handle.h,
//                in_process_request.h
//   glossary/    glossary.h (the term matcher), glossary_entry.h, glossary_pack.h, glossary_text.h,
//                heard_terms.h, term_candidates.h, term_protection.h, jargon.h, sound_code.h, term_list.h
//   checks/      answer_issues.h, aside.h, filler.h, gloss.h, hedge.h, nuance.h, refusal.h, remark.h, repeat.h,
//                negation_change.h, pack_checks.h (each check with a pack's own lists)
//   packs/       language_pack.h (the fourteen pairs), pack_prompts.h (over the text files of prompts/), pack_lists.h
//   config/      what an engine is started and asked with: engine_config.h, engine_status.h,
//                request_timeouts.h, request_flag.h, server_backend.h
//   text/        tokens.h, word_forms.h, words.h, word_list.h, content_words.h, check_words.h, korean_words.h,
//                haystack.h, draft_text.h; each language's clause breaks (clause.h), owner tests (owners.h),
//                script tests (script.h) and negation counters (negation/: negation.h, korean_negation.h)
//   internal/    private helpers of the library
#pragma once

#include "translate/model.h"
#include "translate/packs/language_pack.h"
#include "translate/requests/shared_engine.h"
#include "translate/translation_error.h"
#include "translate/translator.h"
