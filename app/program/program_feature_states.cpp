#include "program/program_feature_states.h"

#include "assist/camera/camera_state.h"
#include "context/glossary/pack_choice.h"
#include "context/material/material.h"
#include "core/app.h"
#include "engine_host/commands/phrase_voice.h"
#include "meeting/record/meeting_record.h"
#include "meeting/saved_notes/notes_retention.h"
#include "os/report/report_actions.h"
#include "setup/level_job.h"
#include "sharing/common/sharing_slots.h"
#include "viewing/file_captions/file_captions.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::program {

void program_feature_states(core::App& app) {
  (void)sharing::nearby_slot(app.state());
  (void)sharing::phones_slot(app.state());
  (void)engine_host::phrase_voice(app);
  (void)setup::level_job(app.state());
  (void)context::materials(app);
  (void)viewing::live_subtitles(app);
  (void)viewing::file_captions(app);
  (void)os::report_wanted(app);
  (void)context::heard_packs(app);
  (void)meeting::meeting_notes(app);
  (void)meeting::expiry_report(app);
  (void)assist::camera_state(app.state());
}

}  // namespace tavro::app::program
