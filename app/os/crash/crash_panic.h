// The crash records' panic hook: the first internal failure of a process (a failed check, an exception
// nobody caught, or one a thread's root or a command's edge caught) leaves a panic report holding only the
// version, where it happened with everything that could name the user removed, and the latest event lines.
// The failure's message is never kept: it can hold user text.
//
//   crash_setup(state_folder, kVersionText);   // start-up: the first call installs the hook
//   location_scrub("/home/owner/work/tavro/src/os/crash.cpp", 142, 9);   // "tavro/src/os/crash.cpp:142:9"
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/panic.h"

namespace tavro::app::os {

// location_scrub: "{tail}:{line}:{column}", the tail being the path from the folder before its last "src"
// part (or its file name alone), joined with "/"; "(unknown):{line}:{column}" when a tail part is longer than
// 64 bytes, holds a character other than letters, digits and "._-", or is the user's name (the part after
// "home", "users" or "documents and settings").
std::string location_scrub(std::string_view path, std::uint32_t line, std::uint32_t column);

// crash_setup: the program's crash records get their folder and version (program_crash_records); the first
// call also installs crash_panic_hook before the hook in place, which it calls after its own work.
void crash_setup(const std::filesystem::path& folder, std::string_view version);

// crash_panic_hook: the program's records' panic_report for the place, then the previous hook.
void crash_panic_hook(const base::PanicInfo& info);

}  // namespace tavro::app::os
