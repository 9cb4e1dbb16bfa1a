// Steps of the start-up, the exit and the tray that belong to features not built yet, each under its owner's
// name in the place its caller runs it. Each does nothing (or answers "nothing") until its feature fills in
// its body; the callers already run them in order.
//
// Built functions that tools/unreached lists because their callers are not wired yet (those unreached on
// purpose are in tools/unreached.keep, each with its reason):
//   meeting context: glossary_set_fourth, glossary_set_fifth, heard_terms_new
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/engine_slot/host_run.h"
#include "core/windows/windows.h"
#include "engine/notice.h"
#include "engine/session_config.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// --- OS integration, updates, reports, usage and preview mode ---

// --- meetings ---
// ended_sample_prepare: fills the end-of-meeting card with its sample before preview mode opens "ended"
// (MeetingHooks::ended_sample).
void ended_sample_prepare(App& app);
// meeting_housekeeping: starts the saved notes' retention thread (MeetingHooks::housekeeping).
void meeting_housekeeping(App& app);
// notes_saving_announce: while notes saving is on, emits its status to the pages (MeetingHooks).
void notes_saving_announce(App& app);
// notes_record_reset: empties the meeting record, telling the pages when saving or marks were on
// (MeetingHooks::record_reset).
void notes_record_reset(App& app);

// --- model set-up and phones ---
void setup_flow_start_checks(App& app);

// --- starting listening ---
// start_session: the body of the page command start: the App's start_listening (AppParts), when it has one.
void start_session(App& app);

// --- the engine ---
// engine_end_within: ends the live session and waits up to 10 seconds for its host thread, on the App's
// clock; a host still running then is let go.
void engine_end_within(App& app);

}  // namespace tavro::app::core
