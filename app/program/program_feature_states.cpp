#include "program/program_feature_states.h"

#include "context/glossary/pack_choice.h"
#include "context/material/material.h"
#include "core/app.h"
#include "engine_host/commands/phrase_voice.h"
#include "meeting/record/meeting_record.h"
#include "meeting/saved_notes/notes_retention.h"
#include "os/report/report_actions.h"
#include "setup/level_job.h"
#include "viewing/file_captions/file_captions.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::program {

void program_feature_states(core::App& app) {
  (void)engine_host::phrase_voice(app);
  (void)setup::level_job(app.state());
  (void)context::materials(app);
  (void)viewing::live_subtitles(app);
  (void)viewing::file_captions(app);
  (void)os::report_wanted(app);
  (void)context::heard_packs(app);
  (void)meeting::meeting_notes(app);
  (void)meeting::expiry_report(app);
}

}  // namespace tavro::app::program
