// Installing models in the background and the set-up page's report (namespace tavro::app, as the rest of the
// program's plain code).
//
// - "core/program_settings/models_folder.h" (the core's, which the flows use): models_dir_resolve,
//   folder_chosen_here.
// - "setup/setup_services.h": SetupServices, the catalogue, download options and thread start of the flows.
// - "setup/install_flows.h": models_install, voice_quality_install, speaker_model_install.
// - "setup/component_install.h": component_install_start, install_discard_partials.
// - "setup/install_lists.h": the component lists, small_gpu, korean_needs_cpu_recognizer, nemotron_components.
// - "setup/install_checks.h": the offline policy and the space check.
// - "setup/install_jobs.h": the job record, its thread, its bodies, install_job_cancel and install_job_clear.
// - "setup/install_payloads.h": the events' payloads and the settings a finished install writes.
// - "setup/preview_install.h": the preview job.
// - "setup/settings_apply.h": settings_patch_apply.
// - "setup/models_report.h": models_json, component_json.
// - "setup/system_check.h": SystemFacts, system_warnings_json, system_check_json.
// - "setup/earphone_voices.h": whisper_voices_json, voice_model_folder.
// - "setup/setup_commands.h": the set-up page's commands, setup_commands_add, finish_setup.
// - "setup/level_meter.h": the test meter, level_meter_start, level_meter_stop, level_permission_json.
//
// The install slot itself is AppState::install_job ("core/state/install_slot.h").
#pragma once

#include "core/program_settings/models_folder.h"
#include "setup/component_install.h"
#include "setup/earphone_voices.h"
#include "setup/install_checks.h"
#include "setup/install_flows.h"
#include "setup/install_jobs.h"
#include "setup/install_lists.h"
#include "setup/install_payloads.h"
#include "setup/level_meter.h"
#include "setup/models_report.h"
#include "setup/preview_install.h"
#include "setup/settings_apply.h"
#include "setup/setup_commands.h"
#include "setup/setup_services.h"
#include "setup/system_check.h"
