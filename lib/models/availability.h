// Whether this build can offer a component: a file can only be downloaded when its size and digest are
// known, so that what arrives can be checked: from the catalogue, or from its publisher's record asked before
// the download (fetch/publisher_record.h). The catalogue stores an unknown size as 0 and an unknown digest as
// 64 zeros; a component with such a file at an address of no publisher this build can ask is "not available
// in this build" wherever it is offered, and an install of it is refused before any download with that text
// (never a misleading "checksum mismatch" after one).
//
//   if (auto offered = tavro::models::component_offer_check(component); !offered) return offered.error();
#pragma once

#include <string_view>

#include "base/error.h"
#include "models/catalogue.h"

namespace tavro::models {

// kNotAvailable: the text of a component whose published files this build does not know.
inline constexpr std::string_view kNotAvailable = "not available in this build";

// file_is_known: the file's size is not 0 and its digest is not 64 zeros.
bool file_is_known(const ComponentFile& file);

// component_is_available: every file of the component is known.
bool component_is_available(const Component& component);

// component_offer_check: success when component_is_available, else Unsupported kNotAvailable.
[[nodiscard]] Result<void> component_offer_check(const Component& component);

}  // namespace tavro::models
