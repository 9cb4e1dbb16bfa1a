/*
 * Decides whether a component can be offered by testing each file, then turns a refusal into an
 * Unsupported error.
 */
#include "models/availability.h"

#include <algorithm>
#include <string>

#include "models/fetch/publisher_record.h"

namespace tavro::models {

bool file_is_known(const ComponentFile& file) { return file.size != 0 && file.sha256 != std::string(64, '0'); }

bool file_is_askable(const ComponentFile& file) { return !file_is_known(file) && record_question(file.url); }

// One file that is neither known nor askable refuses the whole component; an empty file list
// passes, since all_of holds on nothing.
bool component_is_available(const Component& component) {
  return std::all_of(component.files.begin(), component.files.end(),
                     [](const ComponentFile& file) { return file_is_known(file) || file_is_askable(file); });
}

Result<void> component_offer_check(const Component& component) {
  if (!component_is_available(component)) return fail(ErrorKind::Unsupported, std::string(kNotAvailable));
  return {};
}

}  // namespace tavro::models
