// The team's shared glossary: the copy the account state holds and keeps in "team-glossary.json" beside the
// account file, its refresh from the service, and its push, with the user's own glossary, to a running
// session.
//
//   std::string team = team_glossary_text(state).value_or("");   // for a session's second glossary
//   auto failed = team_glossary_refresh(state, record);           // under the session lock
//
// The file is one compact object {"version":"7","glossary":"..."}, written atomically. It is read as that
// object with its members in any order (others skipped) or as an array of the two strings; a member given
// twice, a value that is not a string and any text after the value make it invalid, which gives no team
// glossary and leaves the file where it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "account/account_client.h"
#include "account/account_record.h"
#include "account/account_state.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::account {

// kMaxTeamGlossaryFile: the largest file read; a larger one is invalid.
inline constexpr std::size_t kMaxTeamGlossaryFile = 4 << 20;

// team_file_read: the team glossary of the file's text; none when it is invalid.
std::optional<Team> team_file_read(std::string_view text);
// team_file_text: the file's compact text of `team`, "version" first, no final line break.
std::string team_file_text(const Team& team);
// team_file_load: the team glossary of the file at `path`; none when it is missing, unreadable or invalid.
std::optional<Team> team_file_load(const std::filesystem::path& path);

// team_glossary_text: the held glossary text; none without a team glossary.
std::optional<std::string> team_glossary_text(AccountState& state);

// team_glossary_set: holds `team` and writes its file; with none, holds nothing and deletes the file when a
// glossary was held. The same version and text as the held one change nothing (the file is not rewritten).
// Write and delete failures are ignored: the value in memory is replaced all the same.
void team_glossary_set(AccountState& state, std::optional<Team> team);

// team_glossary_refresh: asks the service for the team glossary of `record`'s session (the caller holds the
// session lock) with the held version, then: an answer without a glossary keeps the held one; an empty
// version or a blank glossary clears it; another is held as received. A refusal "signed_out",
// "unknown_device" or "not_organization" clears it, every other failure keeps it. Without a client nothing is
// asked; without a session the glossary is cleared. Answers the request's failure.
[[nodiscard]] tavro::account::AccountResult<void> team_glossary_refresh(AccountState& state,
                                                                        const AccountRecord& record);

// team_glossary_push: hands the settings' glossary and the team glossary ("" without one) to the running
// session; nothing without one.
void team_glossary_push(core::App& app, AccountState& state);

// team_glossary_of: the team glossary text of `app`'s account state, "" without one (the core's hook).
std::string team_glossary_of(core::App& app);

}  // namespace tavro::app::account
