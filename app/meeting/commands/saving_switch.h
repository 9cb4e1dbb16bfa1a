// Turning saving of the running meeting on or off (the saving switch under the live notes), for the command
// notes_saving_set.
//
//   Result<nlohmann::json> status = notes_saving_set(app, {.on = true, .transcript = true, .bilingual = false});
//
// Blocks while a background start is under way (session_live_when_started): the blocking pool's work.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::meeting {

// The refusals that change nothing and tell nobody: videos and shows are never saved; no meeting runs.
inline constexpr std::string_view kSavingViewing = "viewing";
inline constexpr std::string_view kSavingNoMeeting = "no-meeting";

struct SavingWanted {
  bool on = false;
  bool transcript = false;
  bool bilingual = false;  // bilingual notes, when the meeting has a second language
};

// notes_saving_set: on: refused with InvalidInput kSavingViewing while the profile is "viewing", with
// Unavailable kSavingNoMeeting when no session is live once a background start has ended; bilingual only
// with a second language. Then switches the meeting record (notes_saving_switch into saved_notes_dir), tells
// the session whether to translate its notes (notes_bilingual_flag), and sends "notes-saving" with the status
// to every window, also when the record's write failed. Answers notes_saving_status_json, or that write's
// error ("disk-full" or its own text), saving then off.
[[nodiscard]] Result<nlohmann::json> notes_saving_set(core::App& app, const SavingWanted& wanted);

}  // namespace tavro::app::meeting
