/*
 * Runs a recognition session on streams opened one after another, each read until it stops, fails
 * or the session pauses or ends. The outer loop picks the stream, Boost first while it has not
 * failed and the host's recognizer otherwise, and the event loop turns its reports into partials,
 * discards, notices and finished lines. LoopState passes between the two: the line number and the
 * partial flag outlive a stream, while the language fields begin afresh with each one. A line
 * number is used up by a final report, kept or dropped, and by a partial thrown away on a pause or
 * a stop.
 */
#include "engine/boost/system_session.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"
#include "engine/boost/phone_boost.h"
#include "engine/languages/extra_packs.h"
#include "engine/languages/language_codes.h"
#include "engine/lines/line_output.h"

namespace tavro::engine {
namespace {

using Kind = LineLanguage::Kind;

// LoopState: what the loop keeps between events.
struct LoopState {
  // The number shared by a line's partials, its discard and its finished line; it keeps counting
  // across restarts.
  std::uint64_t line = 0;
  // True from the first partial sent for `line` until the line is counted or the session fails;
  // whoever drops the line meanwhile must send a discard.
  bool partial_showing = false;
  LineLanguage current;
  LineLanguage previous;
  std::optional<std::string> unsupported_heard;
  bool notice_sent = false;
};

bool stopping(const RecognitionLinks& links) { return flag_is_set(links.stop) || flag_is_set(links.finishing); }

void send_status(RecognitionLinks& links, SessionStatus status) {
  (void)links.events.send(status_event(std::move(status)));
}

// Leaves the state alone, so a caller that goes on must also call count_line, or the next partial
// would reuse the discarded number.
void discard(RecognitionLinks& links, LoopState& state) { (void)links.events.send(Event::Discard{.id = state.line}); }

void count_line(LoopState& state) {
  ++state.line;
  state.partial_showing = false;
}

// is_long: more than two words, or at least 13 letters and digits.
bool is_long(std::string_view text) {
  // "thank you" is short with two words and 8 letters; "congratulations" is long with 15 letters.
  // The second limit catches scripts written without blanks, where a whole sentence is one word.
  std::size_t words = 0;
  std::size_t alnum = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    // A size of 0 would leave `at` where it is and the loop would never end.
    if (cp.size == 0) break;
    const bool blank = cp.valid && base::is_white_space(cp.value);
    if (!blank && !in_word) ++words;
    in_word = !blank;
    if (cp.valid && (base::is_letter(cp.value) || base::is_digit(cp.value))) ++alnum;
    at += cp.size;
  }
  return words > 2 || alnum >= 13;
}

Lang line_codes(const SessionConfig& config, const LineLanguage& language) {
  switch (language.kind) {
    case Kind::AsIs: return {.source = language.code, .target = language.code};
    case Kind::ByPack:
      // Cuts the pack's code at its first hyphen, so "ja-ko" is looked up as "ja"; a code without
      // one is used whole. When no pack is found, the session's own pair is given.
      if (auto pack = language_pack(language.code.substr(0, language.code.find('-')), config.pack.target)) {
        return {.source = std::string(pack->source), .target = std::string(pack->target)};
      }
      break;
    default: break;
  }
  return {.source = config.pack.source, .target = config.pack.target};
}

void change_language(LoopState& state, LineLanguage next) {
  // A repeated report stops here; otherwise it would clear notice_sent and the same language would
  // be noticed again.
  if (next == state.current) return;
  // From one unsupported language to another, `previous` stays the last one the session can use.
  if (state.current.kind != Kind::Unsupported) state.previous = state.current;
  state.current = std::move(next);
  state.notice_sent = false;
}

void finished_line(RecognitionLinks& links, LoopState& state, base::Clock& clock, std::string_view raw) {
  const std::string text(base::trim_white_space(raw));
  std::optional<LineLanguage> language = state.current;
  if (state.current.kind == Kind::Unsupported) {
    // Once the notice is out, short texts are dropped as well. Without unsupported_heard, as after
    // a Language report that maps to Unsupported, there is neither a fallback nor a notice.
    const bool keep_previous =
        state.previous.kind != Kind::Unsupported && !is_long(text) && state.unsupported_heard && !state.notice_sent;
    language = keep_previous ? std::optional(state.previous) : std::nullopt;
  }
  if (!language || text.empty()) {
    // No finished line will take the partial's place, so it has to be taken back.
    if (state.partial_showing) discard(links, state);
    if (!language && !text.empty() && state.unsupported_heard && !state.notice_sent) {
      (void)links.events.send(notice_event(Notice::OtherLanguage{.language = *state.unsupported_heard}));
      state.notice_sent = true;
    }
  } else {
    const Instant now = wall_instant(clock);
    FinishedLine line{.text = text, .captured = now, .sent = now, .line_id = state.line};
    if (language->kind == Kind::AsIs) line.language = language->code;
    if (language->kind == Kind::ByPack) line.pair = language->code;
    (void)links.commands.send(Command::Line{.line = std::move(line)});
  }
  // Dropped and empty lines are counted too: after four finals from number 7 the next line is 11.
  count_line(state);
}

enum class RunEnd : std::uint8_t { Restart, End };

// run_stream: step 5, one running stream until it stops, the session pauses or ends.
RunEnd run_stream(RecognitionStream& stream, std::string_view name, const SessionConfig& config,
                  RecognitionLinks& links, LoopState& state, base::Clock& clock) {
  // A language report holds for its own stream only, so lines count as the source until the new
  // stream reports something else.
  state.current = {};
  state.previous = {};
  state.unsupported_heard.reset();
  state.notice_sent = false;
  send_status(links, SessionStatus::Listening{.device = std::string(name)});
  while (!stopping(links)) {
    if (flag_is_set(links.paused)) {
      if (state.partial_showing) {
        discard(links, state);
        count_line(state);
      }
      return RunEnd::Restart;
    }
    std::optional<StreamEvent> event = stream.next_event(kEventWait);
    if (!event) continue;
    switch (event->kind) {
      case StreamEvent::Kind::Partial: {
        const std::string text(base::trim_white_space(event->text));
        // An empty partial leaves the one on show in place. Under an unsupported language nothing
        // is shown, since the line may yet be dropped.
        if (text.empty() || state.current.kind == Kind::Unsupported) break;
        (void)links.events.send(
            Event::Partial{.id = state.line, .source = {}, .tail = text, .lang = line_codes(config, state.current)});
        state.partial_showing = true;
        break;
      }
      case StreamEvent::Kind::Final: finished_line(links, state, clock, event->text); break;
      case StreamEvent::Kind::Stopped:
        if (state.partial_showing) {
          discard(links, state);
          count_line(state);
        }
        std::fprintf(stderr, "system recognizer stopped, starting it again: %s\n", event->text.c_str());
        clock.sleep_for(kRestartAfter);
        return RunEnd::Restart;
      case StreamEvent::Kind::Failed:
        if (state.partial_showing) discard(links, state);
        // Cleared so that the end of recognizer_restart_loop does not discard the same line again.
        state.partial_showing = false;
        (void)links.events.send(session_failure(event->text));
        return RunEnd::End;
      case StreamEvent::Kind::Language:
        if (!others_wanted(config)) break;
        change_language(state, stream_language(config, event->text));
        state.unsupported_heard.reset();
        break;
      case StreamEvent::Kind::Unsupported:
        if (!others_wanted(config)) break;
        state.unsupported_heard = asr::language_base(event->text);
        change_language(state, {.kind = Kind::Unsupported, .code = *state.unsupported_heard});
        break;
    }
  }
  return RunEnd::End;
}

// wait_available: step 4.
void wait_available(SystemRecognizer& recognizer, RecognitionLinks& links, base::Clock& clock) {
  send_status(links, SessionStatus::Waiting{.reason = std::string(kNotAvailable)});
  clock.sleep_for(kFirstWait);
  while (!stopping(links) && !recognizer.is_available()) clock.sleep_for(kAvailablePoll);
}

// phone_boost_open: step 2 for a Boost without failure: the stream, or none (a failure is then recorded, or
// the platform has no sound and `no_audio` is set).
std::unique_ptr<PhoneBoost> phone_boost_open(SystemRecognizer& recognizer, BoostState& boost,
                                             const SystemSessionOptions& options, bool& no_audio) {
  auto audio = recognizer.open_audio();
  if (!audio) {
    boost.fail(audio.error().message);
    return nullptr;
  }
  // No sound is not a failure: the Boost is kept and tried again after the wait.
  if (!*audio) {
    no_audio = true;
    return nullptr;
  }
  auto detector = options.detector();
  if (!detector) {
    boost.fail("the voice detector did not start: " + detector.error().message);
    return nullptr;
  }
  return std::make_unique<PhoneBoost>(boost, std::move(*audio), std::move(*detector), *options.clock);
}

}  // namespace

Result<vad::VoiceDetector> phone_boost_detector() {
  return vad::voice_detector_new({.threshold = 0.5f, .min_silence_ms = 300, .speech_pad_ms = 100}, 1000, 12000);
}

bool others_wanted(const SessionConfig& config) { return config.detect_language; }

// The order decides between overlapping languages: the source wins over the target, then come the
// further ones, then the packs. Only bases are compared, but an AsIs code is the session's own
// spelling, so "ko_KR" gives "ko" when the target is "ko".
LineLanguage stream_language(const SessionConfig& config, std::string_view code) {
  const std::string base = asr::language_base(code);
  if (base == asr::language_base(config.pack.source)) return {};
  if (base == asr::language_base(config.pack.target)) return {.kind = Kind::AsIs, .code = config.pack.target};
  for (const std::string& further : config.extra_languages) {
    if (base == asr::language_base(further)) return {.kind = Kind::AsIs, .code = further};
  }
  if (others_wanted(config) && is_pack_language(base)) {
    if (auto pack = language_pack(base, config.pack.target))
      return {.kind = Kind::ByPack, .code = std::string(pack->id)};
  }
  return {.kind = Kind::Unsupported, .code = base};
}

void recognizer_restart_loop(SystemRecognizer& recognizer, const SessionConfig& config, RecognitionLinks& links,
                             const SystemSessionOptions& options) {
  base::Clock& clock = *options.clock;
  // The languages a restart may switch to besides the source: none unless the session listens for others.
  std::vector<std::string> others;
  if (others_wanted(config)) {
    const SessionLanguages session{.first = config.pack.source,
                                   .second = config.pack.target,
                                   .further = config.extra_languages,
                                   .pack_routes = true};
    for (std::string_view code : other_routed_languages(kPackLanguages, config.pack.source, session)) {
      others.emplace_back(code);
    }
  }
  SharedFlag stopped = make_flag(false);
  std::unique_ptr<BoostState> boost;
  if (config.boost_route) {
    boost = std::make_unique<BoostState>(
        spawn_boost_recognition(boost_settings(config, options.cloud), boost_tokens(options.cloud, config),
                                BoostSink{.events = links.events, .stopped = stopped}, clock),
        stopped);
  }
  LoopState state{.line = options.first_line_id};
  while (!stopping(links)) {
    if (flag_is_set(links.paused)) {
      send_status(links, SessionStatus::Paused{});
      while (flag_is_set(links.paused) && !stopping(links)) clock.sleep_for(kPausedStep);
      continue;
    }
    // Made anew in each pass, so the old stream is gone before a pause is waited out or a later
    // pass drops the Boost.
    std::unique_ptr<RecognitionStream> stream;
    std::string name;
    bool unavailable = false;
    if (boost) {
      if (!boost->failure()) {
        if (auto phone = phone_boost_open(recognizer, *boost, options, unavailable)) {
          stream = std::move(phone);
          name = "Boost recognition";
        }
      }
      // Asked again after the attempt, so a failure recorded while opening falls through to the
      // host's recognizer in the same pass.
      if (auto failure = boost->failure()) {
        if (!flag_is_set(stopped)) {
          (void)links.events.send(notice_event(Notice::RecognitionOnDevice{.reason = *failure}));
        }
        cloud::soniox_clear(boost->cloud);
        boost.reset();
      }
    }
    // When Boost has no sound, the host's recognizer is not started in its place; the pass goes on
    // to the wait.
    if (!stream && !unavailable) {
      auto started = recognizer.start(config.pack.source, others);
      if (!started) {
        send_status(links,
                    SessionStatus::Failed{.code = std::string(kEngineFailureCode), .error = started.error().message});
        break;
      }
      // A null stream means not available for now, unlike an error, which ends the session.
      if (*started) {
        stream = std::move(*started);
        name = recognizer.name();
      } else {
        unavailable = true;
      }
    }
    if (!stream) {
      wait_available(recognizer, links, clock);
      continue;
    }
    const RunEnd end = run_stream(*stream, name, config, links, state, clock);
    stream.reset();
    if (end == RunEnd::End) break;
  }
  // A stop flag can end the stream with a partial still showing.
  if (state.partial_showing) discard(links, state);
}

}  // namespace tavro::engine
