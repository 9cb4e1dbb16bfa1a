// glossary_folder: where the user's glossary pack files live: "glossaries" beside the settings file when
// TAVRO_CONFIG names it, else in the program's data folder. It is not made here (glossary_open_folder does).
//
//   std::optional<std::filesystem::path> folder = glossary_folder(app);   // ~/.local/share/tavro/glossaries
#pragma once

#include <filesystem>
#include <optional>

namespace tavro::app::core {
class App;
}

namespace tavro::app::context {

// glossary_folder: the folder of the settings file that TAVRO_CONFIG (set and not empty) names, "." when that
// path has no parent, joined with "glossaries"; else the program's data folder joined with it; none when the
// data folder is unknown (empty).
std::optional<std::filesystem::path> glossary_folder(const core::App& app);

}  // namespace tavro::app::context
