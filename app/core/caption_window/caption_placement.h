// Saving the caption window's placement once the user has moved or resized it and let it rest: the floating
// window's geometry per monitor (`caption_windows`), the mini window's (`mini_windows`), the strip's height
// (`top_height`) and, while watching, the band's monitor (`viewing_monitor`). A strip or band dragged away from
// its edge is docked again.
//
//   // the caption window's handler, for each Moved or Resized event:
//   caption_move_stamp_set(app);
//   caption_placement_saver_start(app);
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "settings/record.h"

namespace tavro::app::core {

class App;

// caption_move_stamp_set: the caption window moved or was resized now (the App's clock); the stamp is the
// tray record's `moved_at`. Answers whether there was no stamp before, so that no saver is waiting on one.
bool caption_move_stamp_set(App& app);

// caption_placement_saver_start: starts the saver thread "tavro-placement" unless one runs: every 250 ms it
// looks at the move stamp; once the stamp is 500 ms old it clears it, saves the placement and ends. The thread is
// owned by the App's records().changes: once it closes, the saver ends at its next wait without saving.
void caption_placement_saver_start(App& app);
// SaverThreadStart: runs the saver's body on a thread of its own; false when no thread started.
using SaverThreadStart = std::function<bool(std::function<void()>)>;
void caption_placement_saver_start(App& app, const SaverThreadStart& start);
// caption_placement_saver: the saver thread's body: caption_placement_saver_poll every 250 ms until it saved,
// and again while the window moved during the save (a dock of its own moves it): that move's start found this
// saver still running.
void caption_placement_saver(App& app);
// caption_placement_saver_poll: one look at the move stamp: when it is set and at least 500 ms old, clears
// it, saves the placement and answers true.
bool caption_placement_saver_poll(App& app);

// caption_placement_save: saves the caption window's placement for its form, unless it is minimised or not
// shown, grown for its menu, or showing a caption sample; the keys go through the settings patch path together.
void caption_placement_save(App& app);

// caption_floating_record: puts the floating window's geometry under its monitor into `patch`
// ("caption_windows", the whole map), unless a query fails or the geometry is strip-shaped. Whether it did.
bool caption_floating_record(App& app, const settings::Settings& settings, nlohmann::json& patch);

}  // namespace tavro::app::core
