// The session loop's output: the number of the line being spoken, its partial on show, and the four
// operations that publish partials, take them back and hand finished lines on. Every partial, retraction and
// finished line of one spoken line carries the same `line_id`; a retraction and a finished line then add 1, so
// numbers only grow and a retracted number is never given to a later line.
//
//   LineOutput out = line_output_new(links, config.first_line_id, captions_only, clock);
//   publish_partial(out, "Hello", "wor", 0.9f, false, {"en", "ko"}, false, std::nullopt);   // "partial" id 0
//   send_line(out, "Hello world.", {}, std::move(audio), start, instant, 0, {"en", "ko"});  // "heard", Line 0
//   retract_partial(out);                                       // nothing shown: only the held end is cleared
//
// Lives on the listening thread; nothing else touches it. A send whose receiver is gone is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/lines/list_throttle.h"
#include "engine/records/language_pair.h"
#include "engine/services/speakers.h"
#include "engine/shared_values.h"

namespace tavro::engine {

// LastPartial: the last partial published.
struct LastPartial {
  std::string text;
  std::string tail;
  std::optional<std::uint32_t> speaker;
  Lang lang;
  std::uint64_t line_id = 0;
};

// PairCodeLookup: the five-character code ("en-ko") of the built-in pack for a line's source and target, or
// none when no pack serves the pair.
using PairCodeLookup = std::function<std::optional<std::string>(const LanguagePair&)>;

struct LineOutput {
  std::uint64_t line_id = 0;
  bool partial_shown = false;
  bool captions_only = false;                  // the session recognizes and translates nothing
  std::optional<std::uint32_t> fixed_speaker;  // settled by the loop itself for the current line
  std::optional<std::uint64_t> held_end;       // end sample of the next line when not start + length
  std::optional<LastPartial> last_partial;
  FlagWindow recent_word_flags;        // the last lines (at most 9): whether each carried unsure words
  bool heard_mark = false;             // consumed by the next send_line
  std::optional<Instant> recognizing;  // when the line's final recognition began; consumed by the next send_line

  base::Sender<Event> events;
  base::Sender<Command> commands;
  std::shared_ptr<SpeakerSlot> speaker_slot;
  SharedFlag music;
  std::optional<base::Sender<SpeakerRequest>> speaker_requests;
  PairCodeLookup pair_code;  // none: kind-4 lines go without a pair code
  base::Clock* clock = &base::system_clock();
};

// HeldLine: a line the loop kept back for a while; its words and language are not passed on.
struct HeldLine {
  std::string text;
  std::vector<std::string> unsure;
  std::vector<float> audio;
  std::vector<asr::TimedWord> words;
  std::string language;
  Instant instant;
  LanguagePair pair;
  std::uint64_t start = 0;
  std::uint8_t kind = 0;
};

// Pair kinds of a finished line: 0 the session's own language, 1 its other language, 2 a language no pack
// serves, 3 the pair the other side treats as its own, 4 another pair a pack serves.
inline constexpr std::uint8_t kPairOwn = 0;
inline constexpr std::uint8_t kPairOther = 1;
inline constexpr std::uint8_t kPairUnserved = 2;
inline constexpr std::uint8_t kPairMain = 3;
inline constexpr std::uint8_t kPairServed = 4;

// wall_instant: the wall-clock time `behind` before now, as seconds and nanoseconds since the epoch.
Instant wall_instant(base::Clock& clock, std::chrono::nanoseconds behind = std::chrono::nanoseconds(0));

// line_speaker: the fixed speaker, else the speakers thread's decision for this line, else none.
std::optional<std::uint32_t> line_speaker(const LineOutput& out);

// publish_partial: shows the line being spoken. Nothing when text and tail are both empty. The speaker is the
// fixed speaker, else the speakers thread's current decision, else unknown. A partial equal to the last one
// (same line, text, tail, pair and speaker) is "unchanged". Captions-only sessions: unchanged sends nothing;
// otherwise Event::Draft (when the text is not empty; source and target the text, the pair's source in both
// places) and Event::Partial with the pair (source, source). Other sessions: Command::Partial unless
// `no_draft` (the text, or with `join` "text tail" trimmed), then Event::Partial unless unchanged. The
// partial is then on show.
void publish_partial(LineOutput& out, std::string text, std::string tail, float seconds, bool no_draft, Lang lang,
                     bool join, std::optional<Instant> instant);

// retract_partial: clears the held end; a partial on show is withdrawn: Command::Retract, then
// Event::Discard, with `line_id`, which then grows by 1.
void retract_partial(LineOutput& out);

// retract_and_music: retract_partial, then Event::Music (always).
void retract_and_music(LineOutput& out);

// retract_or_music: retract_and_music while the music flag is set, else retract_partial.
void retract_or_music(LineOutput& out);

// send_line: hands a finished line on. An empty text only retracts a partial on show. Otherwise: overlap from
// the audio (not with music), the end (the held end, else start + samples), the heard mark (kept only for a
// text of 4 or more Han, Hangul or Kana characters that is not only backchannel words, is_backchannel), the
// unsure-word rate limit (flag_window_sum: a list passes at most once in ten lines), then Event::Heard,
// SpeakerRequest::LineAudio (an empty span with music), and Command::Line (with `recognizing`, which is then
// cleared); `line_id` grows by 1 and no partial is on show.
void send_line(LineOutput& out, std::string text, std::vector<std::string> unsure, std::vector<float> audio,
               std::uint64_t start, Instant instant, std::uint8_t kind, const LanguagePair& pair);

// send_held_line: send_line with the record's text, unsure words, audio, start, instant, kind and pair.
void send_held_line(HeldLine line, LineOutput& out);

// han_hangul_kana_count: the Han, Hangul, Hiragana and Katakana characters of `text` (the heard mark's
// measure; not the word units of cjk_char_count).
std::size_t han_hangul_kana_count(std::string_view text);

}  // namespace tavro::engine
