// The program's catalogue: the "models.json" chosen when the program is built (CMake's TAVRO_MODELS_CATALOGUE,
// lib/models/models.json by default), embedded as text and read once, on first use.
//
//   const tavro::models::Manifest& catalogue = tavro::models::manifest();
//   const tavro::models::Component* endpoint =
//       tavro::models::component_for_role(catalogue, tavro::models::Role::Endpoint);
#pragma once

#include <string_view>

#include "models/catalogue.h"

namespace tavro::models {

// manifest: the embedded catalogue, read by read_manifest on the first call; later calls, from any thread,
// return the same object, valid and unchanged for the life of the process. Threads that call while the
// first call reads wait for it. The text is fixed when the program is built, so a text that does not read is
// a defect of the build: the first call then stops the program as read_manifest_or_stop does.
const Manifest& manifest();

// embedded_catalogue_text: the embedded catalogue's bytes (static storage).
std::string_view embedded_catalogue_text();

// read_manifest_or_stop: read_manifest(text); when that fails, writes "models.json is valid: " and the
// reader's sentence to standard error and ends the program (abort). What manifest() does with the embedded
// text.
Manifest read_manifest_or_stop(std::string_view text);

}  // namespace tavro::models
