// The scripted session: a SessionHandle that replays a script instead of running the engine, so that the
// whole-program and page tests see a meeting whose every event goes through the host's real conversion and
// fan-out. The program uses it in a build with test seams when TAVRO_TEST_SESSION names the script's file.
//
// The script is JSON lines, one object a line (blank lines are skipped):
//   {"after_ms": 500, "event": {"kind": "line", "id": 1, "source": "hello", ...}}
//       an engine event in its "engine" payload form (event_from_payload, "engine_host/payloads/event_decode.h"), sent
//       `after_ms` milliseconds after the previous timed line (the first: after the start);
//   {"after_ms": 0, "emit": "subtitles-keeping", "payload": {...}}
//       a window event that is not the engine's, emitted to every window at its time ("stopped" comes from
//       stopping the session; the sharing events have no engine);
//   {"on": "ask", "event": {"kind": "answer", "outcome": "not-said"}}
//       answered when that command reaches the session: the command's snake_case name ("ask", "recall",
//       "reply", "retranslate", "take_notes", "finish", ...), its `id` and `question` taken from the command
//       (an ask's question id and text, a retranslation's line). Each arrival of a command takes the next
//       unused line of its name; once they are used up the command gets no answer.
// The finish request ends the script: its "on": "finish" lines are answered, then, unless one of them was
// final notes, empty final notes; the timed lines left are dropped. The session writes "scripted session:
// {command}" to stderr for every command, the screen's text with its text as a JSON string (scripted
// session: screen_text "Agenda\nBudget"), and "scripted session: paused {true|false}" when its paused flag
// changes.
//
// A script is at most kScriptMaxBytes and kScriptMaxLines; a line that does not read fails the start with
// "test session line {n}: {what}".
//
//   auto starter = scripted_session_starter("/tmp/meeting.jsonl", app.emitter(), app.clock());
//   auto session = starter(std::move(config), {});   // the failure's text is the host's "failed" state
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/error.h"
#include "base/files.h"
#include "core/emitter.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine_host/listening/session_handle.h"

namespace tavro::app::engine_host {

// A four-hour meeting with its drafts is about 15,000 lines and 3 MB.
inline constexpr std::size_t kScriptMaxBytes = 16 << 20;
inline constexpr std::size_t kScriptMaxLines = 100'000;

// ScriptStep: one line of a script.
struct ScriptStep {
  enum class Kind { Event, Emit, Answer };
  Kind kind = Kind::Event;
  std::uint64_t at_ms = 0;             // timed lines: milliseconds after the start (the sum of the after_ms so far)
  std::optional<engine::Event> event;  // Event
  std::string name;                    // Emit: the window event; Answer: the command's name
  nlohmann::json payload;              // Emit: its payload; Answer: the event's payload form
  std::size_t line = 0;                // the line's number in the file, from 1
};

// script_parse: the steps of a script's text, in file order. Fails with InvalidInput "test session: more
// than 100000 lines", or "test session line {n}: {what}" for the first line that does not read: not JSON,
// not an object, an unknown member, "after_ms" that is no unsigned integer, none or two of "event" and
// "emit", "emit" naming "engine" (write its event instead), a payload that is not an object, an unknown
// command, or an event that does not decode.
[[nodiscard]] Result<std::vector<ScriptStep>> script_parse(std::string_view text);

// command_script_name: the snake_case name of a command ("Ask" is "ask", "TakeNotes" "take_notes").
std::string command_script_name(const engine::Command& command);

// scripted_session_starter: a starter that reads the script at `path` at each start (failing with "test
// session: {the read's error}" or script_parse's error) and runs it on `clock`, emitting its window events
// through `emitter`. Both must outlive every session it starts. The configuration's start_paused is the
// session's first paused state.
SessionStarter scripted_session_starter(std::filesystem::path path, app::core::Emitter& emitter, base::Clock& clock);

// test_session_path: the value of TAVRO_TEST_SESSION when it is set and not empty.
std::optional<std::filesystem::path> test_session_path(const base::EnvLookup& env);

}  // namespace tavro::app::engine_host
