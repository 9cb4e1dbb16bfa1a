// The crash records' privacy filter: what a stored report may hold, checked again whenever a report is saved
// or read, so that a record written by an older or a damaged program cannot carry a path or a name.
//
//   event_line_allowed("-12s notice recognition-slow used=whisper");   // true
//   event_line_allowed("-12s notice x why=a/b");                       // false: "/" is not a safe character
//   Crash shown = crash_tidy(std::move(loaded));
#pragma once

#include <string_view>

#include "os/crash/crash_record.h"

namespace tavro::app::os {

inline constexpr std::size_t kCrashEventsMax = 40;

// event_line_allowed: "-{age} notice|state {name}" and then only "{key}={value}" pairs of the known keys, a
// value going on over blank-separated words that begin with "(" or end with ")"; at most 160 bytes; every
// value a safe report value.
bool event_line_allowed(std::string_view line);

// crash_tidy: the events event_line_allowed refuses dropped and the first kCrashEventsMax kept; a location
// longer than 160 bytes or with a character other than letters, digits and "._-/:()" dropped; a version
// that is not a safe report value becomes "(unknown)".
Crash crash_tidy(Crash crash);

}  // namespace tavro::app::os
