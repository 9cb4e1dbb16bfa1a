#include "engine/translation/draft_sink.h"

#include <utility>

#include "base/text.h"

namespace tavro::engine {

DraftStreamSink::DraftStreamSink(bool drafts_on, DraftSource line, Lang lang, Masking masking,
                                 base::Sender<Event> events, const DraftText& shaping, const base::Clock& clock,
                                 std::optional<std::string> shown)
    : drafts_on_(drafts_on),
      line_(std::move(line)),
      lang_(std::move(lang)),
      masking_(masking),
      events_(std::move(events)),
      shaping_(&shaping),
      clock_(&clock),
      last_draft_(std::move(shown)) {}

void DraftStreamSink::operator()(std::string_view piece) {
  if (!drafts_on_) return;
  text_ += piece;
  std::string draft = shaping_->remark_then_gloss(line_.text, base::trim(text_));
  // An empty draft shows nothing new; it does not use up the interval either.
  if (draft.empty()) return;
  if (last_draft_ && shaping_->clip_prefix_same(draft, *last_draft_)) return;
  const base::SteadyTime now = clock_->now();
  if (last_sent_ && now - *last_sent_ < kDraftInterval) return;
  last_sent_ = now;
  last_draft_ = draft;
  (void)events_.send(Event{Event::Draft{.id = line_.id,
                                        .source = line_.text,
                                        .target = std::move(draft),
                                        .masked = masking_,
                                        .speaker = std::nullopt,
                                        .lang = lang_,
                                        .delay_ms = std::nullopt}});
}

}  // namespace tavro::engine
