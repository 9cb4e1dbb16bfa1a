// The scripts preview mode plays instead of listening: the meeting a live session plays (the sample meeting,
// or four lines captioned in the language heard) and the user's own lines for my speech and speak-to-type.
// Each is built afresh for every session.
//
//   PreviewScript script = preview_meeting_script(app.state().settings_in_force(), run_base);
//   preview_play(app, followers, stops, last_state, answers.last_line(), script.entries());
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "assist/scripted_lines.h"
#include "os/preview/preview_script.h"
#include "settings/record.h"

namespace tavro::app::os {

// preview_meeting_script: with `caption_language` "same" outside the "talk" profile, the same-language script
// (preview_same_language_script); otherwise the whole sample meeting. Line n is line base + n.
PreviewScript preview_meeting_script(const settings::Settings& settings, std::uint64_t base);

// preview_same_language_script: four lines of two speakers captioned as heard (the translation is the line
// itself), in Korean when `korean` else in English, the last carrying a glossary term, then the end.
PreviewScript preview_same_language_script(bool korean, std::uint64_t base);

// preview_sample_meeting_rest: appends the sample meeting's second half to its first: the translation's
// trouble, the cloud's, the devices', lines 8 to 17 and the end.
void preview_sample_meeting_rest(PreviewScript& script);

// preview_my_lines: the user's own four lines (Korean spoken, English translation, one line said in English)
// for my speech and speak-to-type, base 0.
PreviewScript preview_my_lines();

// scripted_lines_of: the entries of a preview script (each at its time since the start) as lines (each at its
// delay after the one before), in order.
std::vector<assist::ScriptedLine> scripted_lines_of(std::span<const PreviewEntry> entries);

// preview_my_scripted_lines: preview_my_lines as the lines my speech's and speak-to-type's preview runs play.
std::vector<assist::ScriptedLine> preview_my_scripted_lines();

// kPreviewEnded: the text of the "failed" state that ends every preview script.
inline constexpr const char* kPreviewEnded = "preview: the script ended; Retry plays it again";

}  // namespace tavro::app::os
