#include "setup/preview_install.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "base/text.h"
#include "core/app.h"
#include "core/lifecycle/preview_mode.h"
#include "models/space.h"
#include "setup/install_jobs.h"

namespace tavro::app::setup {
using nlohmann::json;

namespace {

constexpr std::chrono::milliseconds kPreviewReportEvery{500};

}  // namespace

std::vector<models::FetchProgress> preview_download_steps(std::span<const models::ComponentFile> files) {
  constexpr std::uint64_t kSteps = 8;
  std::vector<models::FetchProgress> steps;
  steps.reserve(files.size() * kSteps);
  for (const models::ComponentFile& file : files) {
    // k × size / 8 taken as k × (size / 8) + k × (size % 8) / 8: the same floor, and neither part overflows.
    const std::uint64_t eighth = file.size / kSteps;
    const std::uint64_t rest = file.size % kSteps;
    for (std::uint64_t k = 1; k <= kSteps; ++k) {
      steps.push_back({.file = file.name,
                       .done = k * eighth + k * rest / kSteps,
                       .total = file.size,
                       .step = models::FetchStep::Download});
    }
  }
  return steps;
}

std::optional<std::chrono::seconds> preview_download_secs(const core::App& app) {
  if (!core::preview_enabled(app)) return std::nullopt;
  const auto value = app.env_value("TAVRO_PREVIEW_DOWNLOAD_SECS");
  if (!value) return std::nullopt;
  std::string_view digits = base::trim(*value);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t secs = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    secs = std::min<std::uint32_t>(secs * 10 + static_cast<std::uint32_t>(c - '0'), 3601);  // past the limit
  }
  if (secs < 1 || secs > 3600) return std::nullopt;
  return std::chrono::seconds(secs);
}

Result<void> preview_install_start(core::App& app, const SetupServices& services,
                                   std::vector<const models::Component*> components,
                                   core::InstallSlot::CancelFlag cancel, std::string_view event, json final_payload) {
  const base::Duration span = preview_download_secs(app).value_or(kPreviewDownloadTime);
  auto started = app.state().install_threads.start(
      services.start_thread, base::ThreadOptions{.name = std::string(kPreviewInstallThread)}, cancel,
      [&app, components = std::move(components), cancel, event = std::string(event),
       final_payload = std::move(final_payload),
       span] { preview_install_run(app, components, *cancel, event, final_payload, span); });
  if (!started) {
    install_job_clear(app);
    return std::unexpected(started.error());
  }
  return {};
}

void preview_install_run(core::App& app, const std::vector<const models::Component*>& components,
                         const base::StopFlag& cancel, std::string_view event, const json& final_payload,
                         base::Duration span) {
  std::uint64_t total = 0;
  for (const models::Component* component : components) total += models::component_size(*component);
  // The bytes done at `elapsed`, and the file of the component they reach into.
  const auto progress_at = [&](base::Duration elapsed) {
    const double share = span.count() > 0 ? std::min(1.0, static_cast<double>(elapsed.count()) / span.count()) : 1.0;
    const auto done = static_cast<std::uint64_t>(share * static_cast<double>(total));
    std::string file;
    std::uint64_t before = 0;
    for (const models::Component* component : components) {
      file = component->files.empty() ? component->id : component->files.front().name;
      before += models::component_size(*component);
      if (before > done) break;
    }
    return json{{"state", "progress"}, {"step", "download"}, {"file", file}, {"done", done}, {"total", total}};
  };

  base::Clock& clock = app.clock();
  const base::SteadyTime start = clock.now();
  base::Duration next_report{0};
  bool cancelled = false;
  for (;;) {
    if (cancel.load()) {
      cancelled = true;
      break;
    }
    const base::Duration elapsed = clock.now() - start;
    if (elapsed >= span) break;
    if (elapsed >= next_report) {
      install_emit(app, event, progress_at(elapsed));
      next_report += kPreviewReportEvery;
    }
    clock.sleep_until(std::min(start + span, clock.now() + kPreviewCancelLook));
  }
  if (!cancelled) install_emit(app, event, progress_at(span));
  install_job_clear(app);
  install_emit(app, event, cancelled ? json{{"state", "cancelled"}} : final_payload);
}

}  // namespace tavro::app::setup
