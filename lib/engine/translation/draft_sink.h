// The draft sink of a streamed translation: it turns the pieces of a translation as the model writes them
// into Draft events, at most one every 800 ms, and none that would show the same beginning again.
//
//   DraftStreamSink sink(drafts_on, {.id = line.id, .text = line.text}, lang, masking, events, shaping, clock);
//   model.generate(chat, 300, std::ref(sink), stop_test);   // sink(piece) for every piece
//
// One sink per line being translated, used on the thread that streams the translation.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/services/translation_models.h"

namespace tavro::engine {

// kDraftInterval: the least time between two drafts of one line.
inline constexpr std::chrono::milliseconds kDraftInterval{800};

// DraftSource: the line being translated.
struct DraftSource {
  std::uint64_t id = 0;
  std::string text;
};

class DraftStreamSink {
 public:
  // DraftStreamSink: `shaping` and `clock` must outlive the sink. `shown`: the draft the viewer already
  // sees for this line, which the first streamed draft must not merely repeat.
  DraftStreamSink(bool drafts_on, DraftSource line, Lang lang, Masking masking, base::Sender<Event> events,
                  const DraftText& shaping, const base::Clock& clock, std::optional<std::string> shown = std::nullopt);

  // operator(): one streamed piece (draft_stream_sink). Nothing while drafts are off. Otherwise appends the
  // piece, makes the draft (the text so far, trimmed of ASCII white space, through remark_then_gloss with the
  // line as its source), and sends Event Draft {line id, line text, draft, masking, no speaker, lang, no
  // delay} unless the draft is empty, begins like the last one sent (clip_prefix_same), or less than 800 ms
  // have passed since the last one was sent. A failed send is ignored.
  void operator()(std::string_view piece);

  // text: everything streamed so far.
  const std::string& text() const { return text_; }
  // last_draft: the last draft sent (or the one shown before the sink began), if any.
  const std::optional<std::string>& last_draft() const { return last_draft_; }

 private:
  bool drafts_on_;
  DraftSource line_;
  Lang lang_;
  Masking masking_;
  base::Sender<Event> events_;
  const DraftText* shaping_;
  const base::Clock* clock_;
  std::string text_;
  std::optional<std::string> last_draft_;
  std::optional<base::SteadyTime> last_sent_;
};

}  // namespace tavro::engine
