// The glossary packs' page commands: the list of every pack for the settings window and the set-up page, and
// opening the glossaries folder in the file manager (made first when missing).
//
//   nlohmann::json list = glossary_packs_json(files, heard);   // [{"bundled": true, "entries": 81, ...}, ...]
//
// Answered at once, on the calling thread.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/glossary/pack_files.h"
#include "core/records/command_handlers.h"

namespace tavro::app::context {

// The refusal of glossary_open_folder without a data folder.
inline constexpr std::string_view kNoDataFolder = "no data folder";

// pack_file_json: {"bundled", "file", "error"} for a file that does not read; else {"bundled", "entries",
// "field", "file", "id", "kind", "session" (its id is in `heard`), "title", "titles", "version"}.
nlohmann::json pack_file_json(const PackFile& file, std::span<const std::string> heard);

// glossary_packs_command: every pack of glossary_files_read, as pack_file_json with the running session's
// heard packs ("context/glossary/pack_choice.h": heard_packs).
[[nodiscard]] core::CommandResult glossary_packs_command(const core::CommandContext& call);

// glossary_open_folder_command: makes the glossaries folder (and its parents) and opens it with the opener.
// Fails with Unavailable "no data folder", or with the failure's message.
[[nodiscard]] core::CommandResult glossary_open_folder_command(const core::CommandContext& call);

}  // namespace tavro::app::context
