// The model catalogue: the components the program downloads (models and tool programs), the lookups that
// find them, their installed files in a models folder, their sizes and the free space, the GPU probe that
// chooses the server build, and putting components in place: verified, resumable downloads, unpacking and the
// reuse of copies already on the computer.
//
// - "models/catalogue.h": Manifest, Component, ComponentFile, Role.
// - "models/manifest.h": manifest(), the embedded catalogue read once; "models/catalogue_read.h" and
//   "models/catalogue_check.h": the strict reading and the invariants.
// - "models/platform.h": build_platform(), "linux-x86_64" in this build.
// - "models/lookups.h": find_component, component_for_role, voice_component, server_component,
//   runtime_component, the fixed-id lookups and nemotron_korean_component.
// - "models/availability.h": whether this build knows a component's published files, or can ask their
//   publishers ("not available in this build").
// - "models/kept_record.h": the publishers' records kept beside a component.
// - "models/store.h": model_store_base (TAVRO_MODEL_STORE) and file_url.
// - "models/installed.h": installed_path, find_executable, file_present, component_entry_path.
// - "models/role_names.h": component_role_name, the set-up's name for what a component is for.
// - "models/space.h": component_size, space_needed, space_to_install, free_space_at.
// - "models/gpu_probe.h": the probe's answer and its reading; "models/gpu_build.h": gpu_build through
//   nvidia-smi; "models/gpu_probe_cell.h": the once-per-process cell.
// - "models/fetch/download_component.h": download_component, the five steps of a run, with FetchOptions;
//   "models/fetch/fetch_error.h": FetchStep, FetchProgress, FetchSummary, FetchError; "models/fetch/
//   file_sha256.h": file_sha256 and the report throttle; "models/fetch/targets.h": download_target, part_path;
//   "models/fetch/work_list.h": the work list and the check; "models/fetch/download_file.h": one file's
//   download with its attempts and retries; "models/fetch/download_client.h": the HTTPS client (libcurl);
//   "models/fetch/content_range.h": the range test of a resumed answer; "models/fetch/part_files.h": how part
//   files are written; "models/fetch/publisher_record.h": publishers' addresses and records;
//   "models/fetch/publisher_ask.h": asking for one; "models/fetch/records.h": the records in a run.
// - "models/unpack/unpack.h": archive kinds, unpack_archive (libarchive) and the unpack step.
// - "models/reuse/reuse.h": the search for copies and the reuse step.
//
//   namespace models = tavro::models;
//   const models::Component* endpoint = models::component_for_role(models::manifest(), models::Role::Endpoint);
//   if (endpoint != nullptr) {
//     if (auto model = models::installed_path(*endpoint, models_dir)) load_end_of_turn(*model);
//   }
#pragma once

#include "models/availability.h"
#include "models/catalogue.h"
#include "models/catalogue_check.h"
#include "models/catalogue_read.h"
#include "models/fetch/content_range.h"
#include "models/fetch/download_client.h"
#include "models/fetch/download_component.h"
#include "models/fetch/download_file.h"
#include "models/fetch/fetch_error.h"
#include "models/fetch/file_sha256.h"
#include "models/fetch/part_files.h"
#include "models/fetch/publisher_ask.h"
#include "models/fetch/publisher_record.h"
#include "models/fetch/records.h"
#include "models/fetch/targets.h"
#include "models/fetch/work_list.h"
#include "models/gpu_build.h"
#include "models/gpu_probe.h"
#include "models/gpu_probe_cell.h"
#include "models/installed.h"
#include "models/kept_record.h"
#include "models/lookups.h"
#include "models/manifest.h"
#include "models/platform.h"
#include "models/reuse/reuse.h"
#include "models/role_names.h"
#include "models/space.h"
#include "models/store.h"
#include "models/unpack/unpack.h"
