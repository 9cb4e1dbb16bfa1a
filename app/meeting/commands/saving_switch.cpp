#include "meeting/commands/saving_switch.h"

#include <optional>
#include <string>

#include "core/app.h"
#include "core/engine_slot/session_operations.h"
#include "meeting/record/meeting_record.h"
#include "meeting/saved_notes/notes_folder.h"

namespace tavro::app::meeting {

Result<nlohmann::json> notes_saving_set(core::App& app, const SavingWanted& wanted) {
  bool bilingual = false;
  if (wanted.on) {
    if (app.state().settings_in_force().profile == "viewing")
      return fail(ErrorKind::InvalidInput, std::string(kSavingViewing));
    if (!core::session_live_when_started(app.state().engine, app.clock()))
      return fail(ErrorKind::Unavailable, std::string(kSavingNoMeeting));
    bilingual = wanted.bilingual && notes_bilingual_language(app).has_value();
  }
  const std::optional<std::string> failed =
      notes_saving_switch(app, saved_notes_dir(app), wanted.on, wanted.transcript, bilingual);
  core::session_notes_flag(app.state().engine, notes_bilingual_flag(app));
  (void)app.emitter().emit_all("notes-saving", notes_status(app));
  if (failed) return fail(ErrorKind::Io, *failed);
  return notes_saving_status_json(app);
}

}  // namespace tavro::app::meeting
