// The slides of a session: the text of a shared slide, translated line by line in the gaps between caption
// translations, and the "slide" event that lists every line with its translation as far as it is done. The
// translation worker owns the state and decides when to call these; each may be called at any time.
//
//   slide_set_text(state, screen_text);                                  // the slide command
//   if (auto payload = slide_event_payload(state, translator)) send(*payload);
//   if (slide_due(state, clock.now(), speech_quiet)) {                   // between caption lines
//     slides_translate(state, translator, clock.now(), stop);            // one line, 200 tokens at most
//     if (auto payload = slide_event_payload(state, translator)) send(*payload);
//   }
//
// The worker's thread only; no lock. A line's request waits for its turn in the shared engine and gives way
// to caption translations.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/clock.h"
#include "engine/event.h"
#include "engine/services/plain_requests.h"
#include "engine/slides/slide_lines.h"
#include "translate/translator.h"

namespace tavro::engine {

// kSlideLines: the most lines of one slide. kSlideDoneLimit: past this many translated lines, those of
// earlier slides are forgotten. kSlideTokens: the token limit of one line.
inline constexpr std::size_t kSlideLines = 40;
inline constexpr std::size_t kSlideDoneLimit = 400;
inline constexpr std::int32_t kSlideTokens = 200;
// kSlideStoppedPause: no line after a stopped one for this long. kSlideFailedPause: the same after a failed
// one. kSlideFailuresToGiveUp: a line that failed this often is given up.
inline constexpr std::chrono::seconds kSlideStoppedPause{3};
inline constexpr std::chrono::seconds kSlideFailedPause{15};
inline constexpr std::uint32_t kSlideFailuresToGiveUp = 2;

struct SlideState {
  std::vector<std::string> items;  // the current slide's lines, at most kSlideLines
  SlideTranslations done;          // a line is done when it is a key; kept across slides
  std::unordered_map<std::string, std::uint32_t> failures;
  std::optional<base::SteadyTime> stopped_until;
  std::optional<base::SteadyTime> failed_until;
  bool active = false;                    // a slide text has been given
  bool closed = false;                    // the session takes no more slides; never cleared
  std::optional<Event::Slide> last_sent;  // only changes are sent
};

// SlideOutcome: what slides_translate did.
enum class SlideOutcome : std::uint8_t {
  Done = 0,     // a line finished (translated or given up), or nothing was left to do
  Stopped = 1,  // the request was stopped before it finished; the line waits kSlideStoppedPause
  Failed = 2,   // the request failed; the line waits kSlideFailedPause
};

// slide_set_text: the slide's usable lines (slide_lines_take, at most kSlideLines) replace `items`; the
// state becomes active and its pauses end. Failure counts of lines no longer shown are dropped, and once
// `done` holds more than kSlideDoneLimit lines, so are its entries of lines no longer shown.
void slide_set_text(SlideState& state, std::string_view text);

// slide_due: whether a line should be translated at `now`: active and not closed, no failure pause running,
// no stopped pause running unless `lift_stopped_pause`, and some line of `items` not done.
bool slide_due(const SlideState& state, base::SteadyTime now, bool lift_stopped_pause);

// slides_translate: the first line not done, translated with the translator's full prompt and no context
// through chat_streaming (kSlideTokens, `stop`; it also stops when another request waits for the engine),
// asked once more with the pack's retry note when the answer is in another language. The trimmed answer is
// taken when it is not empty, in the target language, loses or adds no number and keeps the negation; any
// other answer gives the line up. A stopped request pauses the slides for kSlideStoppedPause; a failed one for
// kSlideFailedPause, and its second failure gives the line up.
SlideOutcome slides_translate(SlideState& state, translate::Translator& translator, base::SteadyTime now,
                              const StopCheck& stop);

// slide_event_payload: every line of `items` with its translation and done mark, the translator's two codes,
// and complete (closed, or every line done); none before the first slide text, or when it equals the payload
// last returned.
std::optional<Event::Slide> slide_event_payload(SlideState& state, const translate::Translator& translator);

}  // namespace tavro::engine
