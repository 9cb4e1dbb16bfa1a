// The rehearsal's operations: a start that installs a new session and asks for its questions, an answer that
// asks for its feedback, the stop, and the suspension when listening starts. Start and answer block (their
// steps talk to the model): the commands run them on the blocking pool ("meeting/rehearsal/rehearsal_commands.h").
//
//   RehearsalAnswer started = rehearsal_start(app, 7, "Budget review with my manager", "en", {});
//   if (!started) show(rehearsal_code_text(started.error().code));
//   RehearsalAnswer rated = rehearsal_answer(app, 7, "We need two more weeks.", {});
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "meeting/rehearsal/rehearsal_session.h"
#include "meeting/rehearsal/rehearsal_step.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::meeting {

inline constexpr std::size_t kScenarioChars = 2000;  // counted before trimming
inline constexpr std::size_t kAnswerChars = 3000;

using RehearsalAnswer = std::expected<nlohmann::json, RehearsalError>;

// language_english_name: "English", "Korean", "Spanish", "Chinese" or "Japanese" for exactly "en", "ko", "es",
// "zh", "ja"; none for any other text.
std::optional<std::string_view> language_english_name(std::string_view code);

// rehearsal_error: `code` for a command called with `id`: the generation of the slot's session when it has
// that id, else 0.
RehearsalError rehearsal_error(core::App& app, RehearsalCode code, std::uint64_t id);

// rehearsal_start: checks the scenario (InvalidInput: empty after trimming or over kScenarioChars) and the
// language (UnsupportedLanguage), installs the session (MeetingActive while a live session runs, starts or
// makes its final notes; a session already there is replaced without an event), starts its deadline watch and
// runs its questions step. The step result with three questions, or the refusal.
RehearsalAnswer rehearsal_start(core::App& app, std::uint64_t id, const std::string& scenario,
                                const std::string& language, const RehearsalServices& services);

// rehearsal_answer: checks the answer (InvalidInput as above with kAnswerChars), the meeting (MeetingActive),
// the session (Stale for none or another id; Expired past its deadline, which stops it; InvalidInput with no
// question open), then opens a new generation and stop flag and runs the feedback step on the open question.
RehearsalAnswer rehearsal_answer(core::App& app, std::uint64_t id, const std::string& answer,
                                 const RehearsalServices& services);

// rehearsal_take: takes the session out of the slot and ends it (rehearsal_stop, the window destroyed).
void rehearsal_take(core::App& app);

// rehearsal_suspend: listening starts: the session is taken out, the "rehearsal" window told
// "rehearsal-suspended" {id}, and the session ended. Nothing when none runs. The core raised the count first.
void rehearsal_suspend(core::App& app);

}  // namespace tavro::app::meeting
