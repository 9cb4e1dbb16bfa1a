/*
 * Turns recognised text into events for the application and commands for the worker, first as
 * partials that may change and then as a finished line. The current line id ties them together: it
 * moves on when a shown partial is retracted or a finished line is sent. `last_partial` keeps
 * repeated partials from being shown again, and `partial_shown` records whether there is anything
 * to take back. Marks, held ends and the recognising state collect in the shared LineOutput until
 * a finished line uses them up.
 */
#include "engine/lines/line_output.h"

#include <utility>

#include "base/text.h"
#include "base/unicode.h"
#include "engine/stretches/backchannel.h"
#include "vad/overlap.h"

namespace tavro::engine {
namespace {

// Turns sample positions into seconds: sample 24,000 is 1.5 s.
constexpr double kSampleRate = 16000.0;

// The line id and the speaker are compared too, so the same words on a new line, or with a speaker
// now known, are published again.
bool unchanged(const LineOutput& out, const std::string& text, const std::string& tail, const Lang& lang,
               const std::optional<std::uint32_t>& speaker) {
  if (!out.last_partial) return false;
  const LastPartial& last = *out.last_partial;
  return last.line_id == out.line_id && last.text == text && last.tail == tail && last.lang == lang &&
         last.speaker == speaker;
}

}  // namespace

std::optional<std::uint32_t> line_speaker(const LineOutput& out) {
  if (out.fixed_speaker) return out.fixed_speaker;
  if (!out.speaker_slot) return std::nullopt;
  // The slot may still hold the previous line's speaker while this line's first stretch is matched.
  return speaker_label_lookup(*out.speaker_slot, out.line_id);
}

Instant wall_instant(base::Clock& clock, std::chrono::nanoseconds behind) {
  const auto since_epoch = (clock.wall_now() - behind).time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // A time at or before the epoch becomes the zero Instant, as the unsigned casts below would wrap
  // a negative count. Otherwise 1,500,000,000 ns splits into 1 s and 500,000,000 ns.
  if (nanos <= 0) return {};
  return {.seconds = static_cast<std::uint64_t>(nanos / 1'000'000'000),
          .nanos = static_cast<std::uint32_t>(nanos % 1'000'000'000)};
}

void publish_partial(LineOutput& out, std::string text, std::string tail, float seconds, bool no_draft, Lang lang,
                     bool join, std::optional<Instant> instant) {
  if (text.empty() && tail.empty()) return;
  const std::optional<std::uint32_t> speaker = line_speaker(out);
  // Has to be worked out before `last_partial` is overwritten below, or every partial would look
  // unchanged.
  const bool same = unchanged(out, text, tail, lang, speaker);
  if (same && out.captions_only) return;
  out.last_partial = LastPartial{.text = text, .tail = tail, .speaker = speaker, .lang = lang, .line_id = out.line_id};

  if (out.captions_only) {
    // With captions only there is no translation, so the source language stands on both sides and
    // the text serves as its own target.
    const Lang own{.source = lang.source, .target = lang.source};
    if (!text.empty()) {
      (void)out.events.send(Event::Draft{.id = out.line_id,
                                         .source = text,
                                         .target = text,
                                         .masked = {},
                                         .speaker = speaker,
                                         .lang = own,
                                         .delay_ms = std::nullopt});
    }
    (void)out.events.send(Event::Partial{
        .id = out.line_id, .source = std::move(text), .tail = std::move(tail), .speaker = speaker, .lang = own});
  } else {
    // An unchanged partial still reaches the worker, with its newer instant and heard seconds;
    // only the event to the application is held back below.
    if (!no_draft) {
      std::string draft = text;
      // "see" with the tail "you" gives "see you"; the trim removes the leading space when `text`
      // is empty.
      if (join && !tail.empty()) draft = std::string(base::trim(text + " " + tail));
      (void)out.commands.send(Command::Partial{.text = std::move(draft),
                                               .speaker = speaker,
                                               .captured = instant,
                                               .line_id = out.line_id,
                                               .heard_seconds = seconds});
    }
    if (same) return;
    (void)out.events.send(Event::Partial{.id = out.line_id,
                                         .source = std::move(text),
                                         .tail = std::move(tail),
                                         .speaker = speaker,
                                         .lang = std::move(lang)});
  }
  out.partial_shown = true;
}

void retract_partial(LineOutput& out) {
  // Cleared even when no partial was shown, so that an old end cannot be applied to the next line.
  out.held_end.reset();
  if (!out.partial_shown) return;
  (void)out.commands.send(Command::Retract{.line_id = out.line_id});
  (void)out.events.send(Event::Discard{.id = out.line_id});
  // The application has seen this id and been told to discard it, so the next text gets a new one.
  // When nothing was shown the id is kept.
  ++out.line_id;
  out.partial_shown = false;
}

void retract_and_music(LineOutput& out) {
  retract_partial(out);
  (void)out.events.send(Event::Music{});
}

void retract_or_music(LineOutput& out) {
  if (flag_is_set(out.music)) {
    retract_and_music(out);
  } else {
    retract_partial(out);
  }
}

// Counts code points, not bytes: "한글 ok" gives 2, though its Hangul alone takes six bytes in
// UTF-8.
std::size_t han_hangul_kana_count(std::string_view text) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const base::CodePoint cp = base::next_code_point(text, at);
    const base::Script script = base::script_of(cp.value);
    if (script == base::Script::Han || script == base::Script::Hangul || script == base::Script::Hiragana ||
        script == base::Script::Katakana) {
      ++count;
    }
    // A size of 0 still moves on one byte, otherwise the loop would never end.
    at += cp.size == 0 ? 1 : cp.size;
  }
  return count;
}

void send_line(LineOutput& out, std::string text, std::vector<std::string> unsure, std::vector<float> audio,
               std::uint64_t start, Instant instant, std::uint8_t kind, const LanguagePair& pair) {
  // An empty text leaves `heard_mark`, the word flags and `recognizing` as they are, so they carry
  // over to the next line that has text.
  if (text.empty()) {
    retract_partial(out);
    return;
  }
  // Read once, so that the overlap test and the speaker request below agree even if the flag
  // changes in between.
  const bool music = flag_is_set(out.music);
  bool overlap = false;
  if (!music) {
    // Both limits must hold: at 100 counted the floor of 5 decides, while at 200 the 3% share asks
    // for 6. This has to run before `audio` is moved into the speaker request.
    const vad::OverlapCounts counts = vad::overlap_counts(audio);
    overlap =
        counts.overlapped >= 5 && static_cast<double>(counts.overlapped) >= 0.03 * static_cast<double>(counts.counted);
  }
  // A held end replaces the one computed from the audio length, and is used for this line only.
  const std::uint64_t end = out.held_end ? *out.held_end : start + audio.size();
  out.held_end.reset();

  // The mark is used up even when the text is too short or a backchannel, so it does not pass to a
  // later line.
  const bool heard = std::exchange(out.heard_mark, false);
  const bool mark = heard && han_hangul_kana_count(text) >= 4 && !is_backchannel(text);
  unsure = flag_window_sum(out.recent_word_flags, std::move(unsure));

  const double from = static_cast<double>(start) / kSampleRate;
  const double to = static_cast<double>(end) / kSampleRate;
  (void)out.events.send(Event::Heard{.id = out.line_id, .from = from, .to = to, .mark = mark});
  if (out.speaker_requests) {
    // The speakers thread labels the line from its audio; with music, none.
    (void)out.speaker_requests->send(
        SpeakerRequest{SpeakerRequest::LineAudio{.line_id = out.line_id,
                                                 .from = start,
                                                 .to = music ? start : end,
                                                 .samples = music ? std::vector<float>{} : std::move(audio)}});
  }

  // Only a fixed speaker is filled in here; without one, line_publish waits for the label under
  // this line id.
  FinishedLine line{.text = std::move(text),
                    .unsure = std::move(unsure),
                    .speaker = out.fixed_speaker,
                    .captured = instant,
                    .sent = wall_instant(*out.clock),
                    .from = from,
                    .to = to,
                    .heard = mark,
                    .line_id = out.line_id,
                    .language = std::nullopt,
                    .pair = std::nullopt,
                    .main_pair = kind == kPairMain,
                    .overlap = overlap,
                    .recognizing = std::exchange(out.recognizing, std::nullopt)};
  // The main pair sets neither field. Another language records just its source, and a served pair
  // gets its code only when `pair_code` is set.
  if (kind == kPairOther) line.language = pair.source;
  if (kind == kPairServed && out.pair_code) line.pair = out.pair_code(pair);
  (void)out.commands.send(Command::Line{.line = std::move(line)});
  // Advanced last, because the heard event, the speaker request and the line command must all
  // carry the same id.
  ++out.line_id;
  out.partial_shown = false;
}

// The line id, fixed speaker and music flag are those of `out` at the time of sending, not those
// from when the line was held.
void send_held_line(HeldLine line, LineOutput& out) {
  send_line(out, std::move(line.text), std::move(line.unsure), std::move(line.audio), line.start, line.instant,
            line.kind, line.pair);
}

}  // namespace tavro::engine
