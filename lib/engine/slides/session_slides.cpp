/*
 * Forwards the worker's slide calls to the slide functions over one `SlideState`. Where languages
 * or translation are needed it first looks up the session's own Translator; without one, nothing
 * is taken or translated.
 */
#include "engine/slides/session_slides.h"

#include <utility>

#include "engine/models/loaded_translator.h"

namespace tavro::engine {

void SessionSlides::set_text(std::string text) { slide_set_text(state_, text); }

std::optional<Event::Slide> SessionSlides::take(SessionTranslator& translator) {
  const translate::Translator* own = translator_in(translator);
  if (own == nullptr) return std::nullopt;
  return slide_event_payload(state_, *own);
}

bool SessionSlides::due(base::SteadyTime now, bool speech_not_quiet) {
  return slide_due(state_, now, !speech_not_quiet);
}

// An empty `give_way` never stops the work; the wrapper tests it before calling it.
void SessionSlides::translate(SessionTranslator& translator, base::SteadyTime now,
                              const std::function<bool()>& give_way) {
  translate::Translator* own = translator_in(translator);
  if (own == nullptr) return;
  (void)slides_translate(state_, *own, now, [&give_way] { return give_way && give_way(); });
}

}  // namespace tavro::engine
