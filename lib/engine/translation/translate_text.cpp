/*
 * Sends one finished line through the translator by one of three routes: continuing a hint,
 * plainly, or with its pieces passed to a draft sink. The caller decides on streaming beforehand
 * and passes the answer in.
 */
#include "engine/translation/translate_text.h"

#include <string>

#include "engine/translation/draft_sink.h"
#include "translate/translator_drafts.h"

namespace tavro::engine {

bool runs_in_process(const translate::Translator& translator) {
  // An engine without a server handle, or with a handle that has no worker, counts as not in
  // process.
  const auto& server = translator.backend().engine.server();
  return server != nullptr && server->worker != nullptr;
}

bool translate_streaming_on(const translate::Translator& translator, bool drafts_wanted) {
  if (translate::cloud_allowed(translator)) return true;
  return drafts_wanted && runs_in_process(translator);
}

translate::LineResult translate_text(LoadedTranslator& translator, const FinishedLine& line,
                                     const std::optional<translate::DraftTranslation>& hint,
                                     base::Sender<Event>& events, bool streaming, std::string_view shown,
                                     const DraftText& shaping, const base::Clock& clock) {
  translate::Translator& t = translator.translator;
  // A hint wins over `streaming`, so it is tested first.
  if (hint) return translate::translate_request_checked(t, line.text, *hint);
  // With streaming off the sink would drop every piece: the request need not stream them at all.
  if (!streaming) return translate::translate_request_run(t, line.text, {});
  DraftStreamSink sink(true, DraftSource{.id = line.line_id, .text = line.text},
                       Lang{std::string(t.pack.source), std::string(t.pack.target)}, translator.masking, events,
                       shaping, clock, std::string(shown));
  // The sink is a local captured by reference, so the callback must not be kept beyond this call.
  return translate::translate_request_run(t, line.text, [&sink](std::string_view piece) { sink(piece); });
}

}  // namespace tavro::engine
