// Reading a catalogue text strictly: the JSON form of Manifest, Component and ComponentFile ("models/catalogue.h").
//
// The program reads its embedded catalogue once through `manifest()` ("models/manifest.h"); read_manifest is
// that reading, open to tests and to a build that embeds another catalogue.
//
//   auto catalogue = tavro::models::read_manifest(text);
//   if (!catalogue) die(catalogue.error().message);
#pragma once

#include <string_view>

#include "base/error.h"
#include "models/catalogue.h"

namespace tavro::models {

// read_manifest: the catalogue in `text`, one JSON object whose member "components" is an array of
// components, each with its array "files"; members not named in "models/catalogue.h" are ignored, at every
// level. An absent optional text is nullopt, an absent "phone" or "unpack" false. Then the catalogue's
// invariants must hold (check_manifest, "models/catalogue_check.h").
// Fails with InvalidInput and a sentence that says where, for:
//   not one JSON value, or anything but white space after it ("the catalogue is not valid JSON: ...");
//   a root that is not an object;
//   a required member missing, or any known member given twice ("components[3]: \"optional\" is missing",
//   "components[3]: \"optional\" is given twice");
//   a value of the wrong JSON type, null included ("... \"phone\" is not a boolean"); a "size" that is
//   negative, fractional or above 2^64 - 1 ("... \"size\" is not an unsigned 64-bit integer");
//   a "role" outside the twelve words ("components[3]: \"role\" \"Speaker\" is not a role");
//   a broken invariant (check_manifest's sentences).
[[nodiscard]] Result<Manifest> read_manifest(std::string_view text);

}  // namespace tavro::models
