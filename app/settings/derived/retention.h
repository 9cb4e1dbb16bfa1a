// How many days saved meetings are kept, from the settings. The machine policy may impose fewer
// (Policy::notes_keep_days); the saved notes keep the smaller of the two.
//
//   std::optional<std::uint32_t> days = tavro::app::settings::notes_keep_days(settings);   // "30": 30, "forever": none
#pragma once

#include <cstdint>
#include <optional>

#include "settings/record.h"

namespace tavro::app::settings {

// notes_keep_days: `notes_keep` trimmed of white space, read as a decimal number from 1 to 4294967295 with an
// optional leading "+" and nothing else; none for 0 and for any other text ("forever", "-3", "3 0", "").
std::optional<std::uint32_t> notes_keep_days(const Settings& settings);

}  // namespace tavro::app::settings
