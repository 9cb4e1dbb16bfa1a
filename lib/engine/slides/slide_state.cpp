/*
 * Keeps one session's slide lines and translates them one at a time. Setting a text fills `items`,
 * the due check looks for an item that is not yet a key of `done`, a translation adds one such
 * key, and the payload is built from both. Because `done` is keyed by the line's text, a line that
 * comes back on a later slide needs no new request. Both pauses and the last payload live in the
 * same state, so the caller needs no bookkeeping of its own.
 */
#include "engine/slides/slide_state.h"

#include <unordered_set>
#include <utility>

#include "base/unicode.h"
#include "translate/checks/pack_checks.h"
#include "translate/messages.h"
#include "translate/requests/model_chat.h"

namespace tavro::engine {
namespace {

// A pack without a language test accepts any text, so for it an answer is never asked for twice.
bool in_target(const translate::LanguagePack& pack, std::string_view text) {
  return pack.written_in_target == nullptr || pack.written_in_target(text);
}

bool is_done(const SlideState& state, const std::string& line) { return state.done.contains(line); }

bool accepted(const translate::LanguagePack& pack, std::string_view line, std::string_view answer) {
  return !answer.empty() && in_target(pack, answer) && translate::pack_numbers_check(pack, line, answer).empty() &&
         !translate::negation_changed(pack, line, answer);
}

}  // namespace

void slide_set_text(SlideState& state, std::string_view text) {
  state.active = true;
  state.stopped_until.reset();
  state.failed_until.reset();
  std::unordered_set<std::string> seen;
  state.items = slide_lines_take(kSlideLines, text, seen);
  // Built from the new items, so the failure count of a line that stays on screen survives a
  // repeated slide text.
  const std::unordered_set<std::string> shown(state.items.begin(), state.items.end());
  std::erase_if(state.failures, [&](const auto& entry) { return !shown.contains(entry.first); });
  if (state.done.size() > kSlideDoneLimit) {
    std::erase_if(state.done, [&](const auto& entry) { return !shown.contains(entry.first); });
  }
}

bool slide_due(const SlideState& state, base::SteadyTime now, bool lift_stopped_pause) {
  if (!state.active || state.closed) return false;
  if (state.failed_until && now < *state.failed_until) return false;
  if (!lift_stopped_pause && state.stopped_until && now < *state.stopped_until) return false;
  for (const std::string& line : state.items) {
    if (!is_done(state, line)) return true;
  }
  return false;
}

SlideOutcome slides_translate(SlideState& state, translate::Translator& translator, base::SteadyTime now,
                              const StopCheck& stop) {
  const std::string* next = nullptr;
  for (const std::string& line : state.items) {
    if (!is_done(state, line)) {
      next = &line;
      break;
    }
  }
  if (next == nullptr) return SlideOutcome::Done;
  const std::string line = *next;
  const translate::LanguagePack& pack = translator.pack;

  std::vector<translate::ChatMessage> messages = translation_request_messages(translator, "", line);
  translate::StreamResult answer = translate::chat_streaming(translator.backend().engine, messages, kSlideTokens, stop);
  // Only a finished answer is judged here. The second answer replaces the first whatever it is, so
  // a stop or failure of the retry is handled below like one of the first request.
  if (answer && *answer && !in_target(pack, (*answer)->text)) {
    messages.front().text = translate::wrong_language_retry(pack, messages.front().text);
    answer = translate::chat_streaming(translator.backend().engine, messages, kSlideTokens, stop);
  }

  if (!answer) {
    state.failed_until = now + kSlideFailedPause;
    // The first failure counts 1 and leaves the line open; the second reaches 2 and stores a key
    // without a translation. That key makes the line done, so the next call moves on to the line
    // after it.
    if (++state.failures[line] >= kSlideFailuresToGiveUp) state.done[line] = std::nullopt;
    return SlideOutcome::Failed;
  }
  if (!*answer) {
    state.stopped_until = now + kSlideStoppedPause;
    return SlideOutcome::Stopped;
  }
  const std::string_view trimmed = base::trim_white_space((*answer)->text);
  // A refused answer also stores the key, with no value; without it the same line would be found
  // first again and block those behind it.
  state.done[line] = accepted(pack, line, trimmed) ? std::optional<std::string>(std::string(trimmed)) : std::nullopt;
  return SlideOutcome::Done;
}

std::optional<Event::Slide> slide_event_payload(SlideState& state, const translate::Translator& translator) {
  if (!state.active) return std::nullopt;
  Event::Slide payload{.language = std::string(translator.pack.target),
                       .from = std::string(translator.pack.source),
                       .lines = slide_line_records(state.items, state.done)};
  bool every_line_done = true;
  // With no lines the loop never runs, so an empty slide counts as complete.
  for (const Event::SlideLine& line : payload.lines) every_line_done = every_line_done && line.done;
  payload.complete = state.closed || every_line_done;
  if (state.last_sent == payload) return std::nullopt;
  state.last_sent = payload;
  return payload;
}

}  // namespace tavro::engine
