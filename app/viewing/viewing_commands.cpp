#include "viewing/viewing_commands.h"

#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/commands/picked_path_arg.h"
#include "core/program_settings/settings_commands.h"
#include "viewing/file_captions/file_captions.h"
#include "viewing/file_captions/file_captions_probe.h"
#include "viewing/file_captions/file_captions_status.h"
#include "viewing/subtitles/subtitles_commands.h"

namespace tavro::app::viewing {
namespace {

using nlohmann::json;

core::CommandResult status_command(const core::CommandContext& call) {
  json answer = file_captions_status_json(file_captions(call.app).status->copy());
  answer["busy"] = file_captions_running(file_captions(call.app));
  return answer;
}

core::CommandResult pause_command(const core::CommandContext& call) {
  file_captions_pause(call.app, call.args.flag("on"));
  return nullptr;
}

core::CommandResult cancel_command(const core::CommandContext& call) {
  file_captions_cancel(call.app);
  return nullptr;
}

}  // namespace

bool program_gpu_recognition(core::App& app) { return core::settings_run_facts(app).value("gpu_recognition", false); }

Result<void> viewing_commands_add(core::CommandHandlers& handlers, const ViewingServices& services) {
  TAVRO_TRY(handlers.add({"file_captions_status", &status_command}));
  TAVRO_TRY(handlers.add({"file_captions_pause", &pause_command}));
  TAVRO_TRY(handlers.add({"file_captions_cancel", &cancel_command}));
  TAVRO_TRY(handlers.add({"file_captions_probe",
                          [gpu = services.gpu_recognition](const core::CommandContext& call) -> core::CommandResult {
                            const std::filesystem::path path = TAVRO_TRY(core::picked_path_arg(call));
                            return file_captions_probe(call.app, path, gpu(call.app));
                          },
                          core::TaskPool::Blocking}));
  TAVRO_TRY(subtitles_commands_add(handlers));
  if (services.run.body) {
    TAVRO_TRY(handlers.add(
        {"file_captions_start", [run = services.run](const core::CommandContext& call) -> core::CommandResult {
           const std::filesystem::path path = TAVRO_TRY(core::picked_path_arg(call));
           TAVRO_TRY(file_captions_start(call.app, path, call.args.flag("original"), run));
           return nullptr;
         }}));
  }
  return {};
}

}  // namespace tavro::app::viewing
