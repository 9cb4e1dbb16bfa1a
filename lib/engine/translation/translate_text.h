// One finished line through the session's translator, on the worker's plain-line path: with the draft the
// viewer saw as a hint (the final answer then continues it), or without one, when the translation may be
// shown as drafts while the model writes it.
//
//   const bool streaming = translate_streaming_on(loaded.translator, pace.drafting);
//   const TranslatorDraftText shaping(loaded.masking);    // "engine/translation/translator_draft_text.h"
//   translate::LineResult result = translate_text(loaded, line, hint, events, streaming, shown, shaping, clock);
//
// On the translation worker's thread.
#pragma once

#include <optional>
#include <string_view>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/models/loaded_translator.h"
#include "engine/services/translation_models.h"
#include "translate/text/draft_text.h"
#include "translate/translator.h"

namespace tavro::engine {

// runs_in_process: whether the translator's device engine runs its model in this process (only then can
// the pieces of a device translation be seen as they are written).
bool runs_in_process(const translate::Translator& translator);

// translate_streaming_on: whether this line's translation is shown as drafts while it is written: always
// when it goes to the cloud (cloud_allowed), else only when `drafts_wanted` and the model runs in this
// process.
bool translate_streaming_on(const translate::Translator& translator, bool drafts_wanted);

// translate_text: the translation of `line`. With `hint`: translate_request_checked continuing it, nothing
// streamed. Without: translate_request_run, its pieces going to a DraftStreamSink (on when `streaming`)
// that sends the line's drafts with the translator's pair and masking, starting from `shown`, the draft the
// viewer already sees. The request's result: the translation, or the device request's error.
[[nodiscard]] translate::LineResult translate_text(LoadedTranslator& translator, const FinishedLine& line,
                                                   const std::optional<translate::DraftTranslation>& hint,
                                                   base::Sender<Event>& events, bool streaming, std::string_view shown,
                                                   const DraftText& shaping, const base::Clock& clock);

}  // namespace tavro::engine
