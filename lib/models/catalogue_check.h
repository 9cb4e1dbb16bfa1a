// The invariants every catalogue holds. read_manifest ("models/catalogue_read.h") checks them, so a catalogue
// that breaks one never reaches the lookups; the embedded one holds them all.
#pragma once

#include "base/error.h"
#include "models/catalogue.h"

namespace tavro::models {

// check_manifest: success when `manifest` holds every invariant, else InvalidInput with the first broken one,
// checked component by component in catalogue order:
//   "the id \"x\" is given to two components"
//   "components[3] has no files"
//   "components[3] is unpacked but names no executable"
//   "components[3]: \"dir\" is not a folder inside the models folder" (likewise "executable",
//     "files[1].name", "files[1].unpacks_to"): `dir` is "" or names joined by "/", `unpacks_to` names joined by
//     "/", a file's `name` and `executable` one name; a name is not "", "." or "..", and holds no "\" and no
//     NUL, so that no download or search ever leaves the models folder
//   "components[3].files[1]: \"sha256\" is not 64 lower-case hexadecimal digits"
//   "components[3].files[1]: \"config.json\" is listed for the same folder with another size or digest":
//     components that share a folder list a file name twice only for the same file (an unpacked component's
//     archives share the models folder itself).
[[nodiscard]] Result<void> check_manifest(const Manifest& manifest);

}  // namespace tavro::models
