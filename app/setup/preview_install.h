// The preview's install: in preview mode (`TAVRO_PREVIEW`) the installs download nothing. A preview job holds
// the install slot like a real one and sends the progress payloads of a pretended download spread over the
// preview download time, then its final payload; it writes no settings.
//
//   if (preview_enabled(app)) return preview_install_start(app, services, list, cancel, "install",
//                                                          preview_done_payload());
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/error.h"
#include "core/state/install_slot.h"
#include "models/catalogue.h"
#include "models/fetch/fetch_error.h"
#include "setup/setup_services.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::setup {

// kPreviewDownloadTime: the preview job's time when `TAVRO_PREVIEW_DOWNLOAD_SECS` gives none.
inline constexpr std::chrono::seconds kPreviewDownloadTime{4};
// kPreviewCancelLook: the preview job looks at its cancel flag at least this often.
inline constexpr std::chrono::milliseconds kPreviewCancelLook{100};

// preview_download_secs: only when preview_enabled: `TAVRO_PREVIEW_DOWNLOAD_SECS` as a whole number of
// seconds from 1 to 3600 (an optional leading "+", then digits only, trimmed); none otherwise.
std::optional<std::chrono::seconds> preview_download_secs(const core::App& app);

// preview_install_start: with the install slot taken for `cancel`: starts the preview job's thread
// (kPreviewInstallThread), which runs preview_install_run over the preview download time. A thread that
// cannot start empties the slot and answers the system's text.
[[nodiscard]] Result<void> preview_install_start(core::App& app, const SetupServices& services,
                                                 std::vector<const models::Component*> components,
                                                 core::InstallSlot::CancelFlag cancel, std::string_view event,
                                                 nlohmann::json final_payload);

// preview_download_steps: for each file in order, the eight progress steps k = 1..8 of its pretended download:
// its name, done = floor(k × size / 8) (exact for every size: no product overflows), total = size, step
// Download.
std::vector<models::FetchProgress> preview_download_steps(std::span<const models::ComponentFile> files);

// preview_install_run: the progress reports a real download would give (preview_download_steps of each
// component's files), spread evenly over `span` on the App's clock: each report's payload, then its share of
// `span`, looking at `cancel` before each report and at least every kPreviewCancelLook; then empties the install
// slot and sends `final_payload`, or {"state":"cancelled"} when the flag was raised. No reports: the final
// payload at once.
void preview_install_run(core::App& app, std::span<const models::FetchProgress> reports, const base::StopFlag& cancel,
                         std::string_view event, const nlohmann::json& final_payload, base::Duration span);

}  // namespace tavro::app::setup
