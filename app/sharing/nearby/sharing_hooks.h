// The sharing servers' side of the core's hooks (SharingHooks, "core/sharing_hooks.h"): the stops at exit and
// at the end of a meeting, the two servers' room feeds, the confirmation gate and whether each server runs
// (their followers of a settings change are in "sharing/nearby/sharing_followers.h"). app/main.cpp hands the record to
// the App.
//
//   options.sharing = sharing::program_sharing_hooks();
#pragma once

#include <string_view>

#include "core/sharing_hooks.h"
#include "sharing/common/sharing_slots.h"

namespace tavro::app::sharing {

// sharing_stop: the phones server stopped as its card stops it (phones_stop: its pages told when it
// ran), then the nearby share as the nearby_stop command stops it.
void sharing_stop(core::App& app);

// phones_theme_set: stores the phones pages' theme word (the settings apply's: "system" for any theme but
// exactly "dark" or "light").
void phones_theme_set(PhonesSlot& slot, std::string_view word);

// phones_running: whether the phones server holds a running record.
bool phones_running(const PhonesSlot& slot);

// nearby_remask: the masking setting changed: the share's confirmation cards forget what they hold and, when
// masking is on now, its rooms mask every text they keep.
void nearby_remask(core::App& app);

// program_sharing_hooks: the record the program runs with.
core::SharingHooks program_sharing_hooks();

}  // namespace tavro::app::sharing
