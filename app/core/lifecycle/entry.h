// The program's command line: the uninstaller's two words, and the start of the program for everything else.
//
// "--uninstall-delete" alone deletes the uninstall data set; "--uninstall-size <file>" writes its size text
// into <file>. Both are exact and case-sensitive, print nothing and end with exit code 0, or 1 when there is
// no usable home (nothing is then touched) or the size file cannot be written. Any other command line, a first
// argument that is not UTF-8 included, starts the program.
//
//   const EntryChoice choice = entry_choice(arguments_after_program_path);
//   if (choice.mode == EntryMode::Run) return run_app(...);
//   return uninstall_run(choice, env);
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "base/files.h"

namespace tavro::app::core {

enum class EntryMode { Run, UninstallDelete, UninstallSize };

struct EntryChoice {
  EntryMode mode = EntryMode::Run;
  std::filesystem::path size_file;  // UninstallSize: where the size text goes
};

inline constexpr std::string_view kUninstallDelete = "--uninstall-delete";
inline constexpr std::string_view kUninstallSize = "--uninstall-size";

// process_env: the process environment as an EnvLookup (nullopt for a variable that is not set).
base::EnvLookup process_env();

// entry_choice: what the arguments after the program path ask for (see above).
EntryChoice entry_choice(std::span<const std::string> args);

// uninstall_run: performs an uninstall mode and answers the exit code: 1 when uninstall_roots finds no usable
// home (before anything is read or deleted) or the size file cannot be created or written; 0 otherwise.
// Writes nothing to stdout or stderr. `choice` must not be EntryMode::Run.
int uninstall_run(const EntryChoice& choice, const base::EnvLookup& env);

}  // namespace tavro::app::core
