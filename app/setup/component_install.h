// Installing one catalogue component in the background (the own voice's install), and throwing away the part
// files an unfinished install left.
//
//   if (auto started = component_install_start(app, services, *own_voice, "my-voice-install"); !started) ...
//   auto deleted = install_discard_partials(app, services, "setup", dir);   // how many part files went
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "models/catalogue.h"
#include "setup/setup_services.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::setup {

// kStillDownloading: a discard while an install job runs.
inline constexpr std::string_view kStillDownloading = "still downloading";

// component_install_start: `component` into the models folder in force, reported on `event`. Installed there
// already: {"state":"done"} on `event` at once, without the slot (also while another job runs). Else refused
// with "preview" in preview mode, with kOfflineRefusal under the offline policy and with the space check's
// text, none of which touch the slot; then the slot and the job (kComponentInstallThread).
[[nodiscard]] Result<void> component_install_start(core::App& app, const SetupServices& services,
                                                   const models::Component& component, std::string_view event);

// install_discard_partials: deletes the part files of every catalogue component (whatever its platform) in
// the folder `dir`, as given: each file's download target (models::download_target) with ".part", when it is
// a file after following links; finished files and unpacked folders are never touched, and a deletion that
// fails is passed over. Answers how many were deleted. Refused with kFolderNotChosen for a folder that was not
// chosen (folder_chosen_here), with the slot's poisoned text, or with kStillDownloading while a job runs.
[[nodiscard]] Result<std::uint64_t> install_discard_partials(core::App& app, const SetupServices& services,
                                                             std::string_view window, std::string_view dir);

}  // namespace tavro::app::setup
