// The engine host's handling of one engine event: read a finished line aloud, turn the event into its "engine"
// payload, complete the payload with what only the host knows (the next line id, the failed recognizer's name,
// the unsure-language mark, the connected-mode state, the video's language basis and the languages of a
// "listening" state), hand it to the meeting's event followers ("core/records/event_followers.h": the
// features that follow the meeting, in the order of the program's list, none named here), trace it, keep a
// session state as the slot's status, emit it to the pages, send the one-time notices after it, and hand it to
// the followers that come after the pages.
//
//   core::EventFollowers followers = app.event_followers(run.run);
//   HostFanout fanout(app, followers, run.host.cells, {.recognizer = "parakeet", .build = "cuda12"});
//   fanout.fanout_handle(event);      // for every event of the session, on the host's thread
//   if (fanout.state().leave) ...     // final notes came while finishing
//
// Two kinds are handled apart: "heard" only marks unsure lines and goes to the followers of "heard" passes;
// "timing" only reaches the trace log and the pages. A follower that throws is dropped for that call; the
// event's payload still reaches the pages. Runs on the host's thread only; it writes the slot's status and
// next line id, each under its own lock, and the status takes the followers' masked copy of the payload when
// masking gave one.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/records/event_followers.h"
#include "core/state/host_cells.h"
#include "engine/event.h"
#include "engine/records/notes_content.h"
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

// engine_event_emit: an engine event that no session sent (a profile change finding the other side's model
// missing, AppParts::engine_event_pass) as the host sends one of a session's: its "engine" payload, traced,
// to every window.
void engine_event_emit(app::core::App& app, const engine::Event& event);

// final_notes_kept: the notes a session ends with when final notes come while finishing: the final ones,
// unless they have no summary text (after trimming), no decision and no action while `kept` has one of
// these; topics are not looked at.
engine::MeetingNotes final_notes_kept(const std::optional<engine::MeetingNotes>& kept,
                                      const engine::MeetingNotes& final);

// FanoutState: what the handling keeps for its session.
struct FanoutState {
  std::optional<engine::MeetingNotes> kept_notes;  // the last notes of the session
  bool notes_flag = false;                         // the session's live notes are available
  UnsureLanguage unsure;
  bool cpu_recognition_armed = false;  // "cpu-recognition-slow" may still be sent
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
  // HostFanout: over the App (its emitter and settings), the run's event followers and the slot's cells. All
  // must outlive it.
  HostFanout(app::core::App& app, app::core::EventFollowers& followers, const app::core::HostCells& cells,
             FanoutSetup setup);

  // fanout_handle: the handling of one event (the order of the header's first paragraph).
  void fanout_handle(const engine::Event& event);

  // speaking_set: the speech queue that reads finished lines aloud, or null.
  void speaking_set(speech::SpeechOutput* output) { speaking_ = output; }

  FanoutState& state() { return state_; }

 private:
  void read_aloud_say(const engine::Event::Line& line);
  void complete(const engine::Event& event, nlohmann::json& payload, const settings::Settings& settings);
  void one_time_notices(const engine::Event& event, const settings::Settings& settings);
  void emit(const nlohmann::json& payload);

  app::core::App& app_;
  app::core::EventFollowers& followers_;
  const app::core::HostCells& cells_;
  std::optional<std::string> recognizer_;
  std::string build_;
  speech::SpeechOutput* speaking_ = nullptr;
  FanoutState state_;
};

}  // namespace tavro::app::engine_host
