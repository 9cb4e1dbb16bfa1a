// The engine host's handling of one engine event: read a finished line aloud, turn the event into
// its "engine" payload, complete the payload with what only the application knows (the next line id, the
// failed recognizer's name, the unsure-language mark, the connected-mode state, the speed tier's decision,
// the video's language basis and the languages of a "listening" state), hand it to every follower of the
// meeting, emit it to the pages, and send the one-time notices after it.
//
//   HostFanout fanout(app, followers, run.host.cells, run.run, {.recognizer = "parakeet", .build = "cuda12"});
//   fanout.fanout_handle(event);      // for every event of the session, on the host's thread
//   if (fanout.state().leave) ...     // final notes came while finishing
//
// Two kinds are handled apart: "heard" only marks unsure lines and feeds the kept subtitles; "timing" only
// reaches the trace log and the pages. A follower that throws is dropped for that call (follower_do,
// follower_ask); the event's payload still reaches the pages. Runs on the host's thread only; it writes the
// slot's status and next line id and the AppState's kept lines, each under its own lock, and those records
// take the followers' masked copy of the payload when masking gives one.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/engine_slot/host_cells.h"
#include "engine/event.h"
#include "engine/records/notes_content.h"
#include "engine_host/host_followers.h"
#include "engine_host/lang_unsure.h"
#include "settings/record.h"
#include "speech/speech_output.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// CpuTranslationSlow: the state of the notice "cpu-translation-slow".
struct CpuTranslationSlow {
  bool cpu_build_noted = false;  // translation runs on the CPU while a GPU build is recommended
  bool told = false;             // the notice was sent in this session
};

// cpu_translation_slow_check: whether to send "cpu-translation-slow" now, for `event`:
//   - "recognition-slow", "audio-dropped", "falling-behind": when the CPU build is noted;
//   - "translation-speed": when its tier is slow and the CPU build is noted;
//   - "translation-ready": unless translation runs in the cloud (`translation` "cloud", and `caption_language`
//     not "same" or `profile` "talk") or the notice's backend is not exactly "cpu" (both clear the note and
//     answer false), notes the CPU build when `build` is not exactly "cpu", then answers whether it is noted
//     and the recorded tier (a current speed reading, "slow") is slow;
//   - anything else: false.
// A true answer is given once: afterwards `told` holds and every answer is false.
bool cpu_translation_slow_check(CpuTranslationSlow& state, const engine::Event& event, std::string_view build,
                                const settings::Settings& settings);

// final_notes_kept: the notes a session ends with when final notes come while finishing: the final ones,
// unless they have no summary text (after trimming), no decision and no action while `kept` has one of
// these; topics are not looked at.
engine::MeetingNotes final_notes_kept(const std::optional<engine::MeetingNotes>& kept,
                                      const engine::MeetingNotes& final);

// usage_mode: the usage run's mode: 3 for the profile "talk", 2 for "viewing", else 1 for the mode "room",
// else 0.
std::uint8_t usage_mode(const settings::Settings& settings);

// FanoutState: what the handling keeps for its session.
struct FanoutState {
  std::optional<engine::MeetingNotes> kept_notes;  // the last notes of the session
  bool notes_flag = false;                         // the session's live notes are available
  UnsureLanguage unsure;
  std::optional<UsageRun> usage_run;            // started at the first "listening" state
  bool marker_asked = false;                    // the running marker was written at the first "listening" state
  std::optional<std::uint64_t> marker_session;  // its session number, when one is kept
  bool cpu_recognition_armed = false;           // "cpu-recognition-slow" may still be sent
  CpuTranslationSlow cpu_translation;
  bool finishing = false;  // the host asked for the final notes
  bool leave = false;      // final notes came while finishing: the loop ends
};

// FanoutSetup: the session's facts the handling reads.
struct FanoutSetup {
  std::optional<std::string> recognizer;  // the recognizer's name for "failed" states
  std::string build;                      // the recommended llama.cpp build ("cpu", "cuda12", ...)
  bool cpu_recognition_armed = false;
  bool notes_flag = false;
};

class HostFanout {
 public:
  // HostFanout: over the App (its emitter, settings and kept lines), the followers, the slot's cells and the
  // run number of the kept lines. All must outlive it.
  HostFanout(app::core::App& app, HostFollowers& followers, const app::core::HostCells& cells, std::uint64_t run,
             FanoutSetup setup);

  // fanout_handle: the handling of one event (the order of the header's first paragraph).
  void fanout_handle(const engine::Event& event);

  // speaking_set: the speech queue that reads finished lines aloud, or null.
  void speaking_set(speech::SpeechOutput* output) { speaking_ = output; }

  FanoutState& state() { return state_; }

 private:
  void read_aloud_say(const engine::Event::Line& line);
  void complete(const engine::Event& event, nlohmann::json& payload, const settings::Settings& settings);
  // follow: the followers, the trace, the kept lines and, for a session's `status`, the slot's status.
  void follow(nlohmann::json& payload, const settings::Settings& settings, bool status);
  void one_time_notices(const engine::Event& event, const settings::Settings& settings);
  void emit(const nlohmann::json& payload);

  app::core::App& app_;
  HostFollowers& followers_;
  const app::core::HostCells& cells_;
  std::uint64_t run_;
  std::optional<std::string> recognizer_;
  std::string build_;
  speech::SpeechOutput* speaking_ = nullptr;
  FanoutState state_;
};

// follower_failed: writes "engine host: {what} failed: {error}" to stderr.
void follower_failed(std::string_view what, std::string_view error);

// follower_do: runs `call`, a follower's operation; what it throws is written to stderr and dropped.
template <class F>
void follower_do(std::string_view what, F&& call) {
  try {
    std::forward<F>(call)();
  } catch (const std::exception& error) {
    follower_failed(what, error.what());
  } catch (...) {
    follower_failed(what, "unknown error");
  }
}

// follower_ask: the answer of `call`, a follower's query; `fallback` when it throws (written to stderr).
template <class T, class F>
T follower_ask(std::string_view what, F&& call, T fallback) {
  try {
    return std::forward<F>(call)();
  } catch (const std::exception& error) {
    follower_failed(what, error.what());
  } catch (...) {
    follower_failed(what, "unknown error");
  }
  return fallback;
}

}  // namespace tavro::app::engine_host
