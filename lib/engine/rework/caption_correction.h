// The caption worker's answer to a heard-language correction (RetranslateText) in a session with a pack: the
// line is looked up in the recent lines, a correction into its own target language is made at once, and a
// translation from the named language runs on its own "tavro-retranslate" thread (never joined), over the
// session's translation model, and publishes through the recent lines.
//
//   if (!start_caption_retranslate_thread(context, line_id, named_code, context.glossary_text, events))
//     return false;   // a refusal could not be sent: the application is gone
//
// Called on the caption worker's thread; the thread shares the model's request queue with the worker.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/services/caption_worker.h"
#include "translate/translate_checked.h"

namespace tavro::engine {

// start_caption_retranslate_thread: for the line `line_id` of the recent lines, heard in `named` (a language code
// from a page): Forgotten when the line is not there; when `named` is the line's target code, the line relabelled
// as heard (or Same); Failed "no language pack from {named} into {target}" when no built-in pack goes from `named`
// into the line's target. Otherwise a thread translates the line's source with that pack and the entries of
// `glossary_text` and of the second glossary text (translate_checked), and publishes the corrected line or sends
// the refusal; a thread that cannot start is Failed with the start's text. False only when an event sent here
// could not be delivered.
bool start_caption_retranslate_thread(const CaptionContext& context, std::uint64_t line_id, std::string_view named,
                                      std::string_view glossary_text, base::Sender<Event>& events);

// caption_draft_translate: the translate function of translate_checked for `pack` over `model`: the pack's
// system and user turns for the text alone, at most translate::kLineTokens answer tokens. A missing model fails
// with Server "the translation model is not loaded".
translate::TranslateText caption_draft_translate(const translate::LanguagePack& pack, ModelChat model);

}  // namespace tavro::engine
