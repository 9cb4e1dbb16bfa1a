/*
 * Builds the request texts by plain appending, without any length limit of its own: ask_prompt
 * trusts `shown` to have been cut to size already. Notes come first, then the excerpts, then the
 * question. Decisions and actions carry line ids in the same bracketed form that starts each
 * excerpt, so a note can be matched to its lines. The notes' topics are not written.
 */
#include "engine/ask/ask_prompt.h"

#include <cstdint>
#include <optional>

#include "base/unicode.h"

namespace tavro::engine {
namespace {

// An empty list gives "[]", so a note that cites no line still ends in brackets.
std::string ids_text(std::span<const std::uint64_t> ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(ids[i]);
  }
  return text + "]";
}

void add_line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

}  // namespace

std::string ask_instruction(const translate::LanguagePack& pack, std::string_view names_and_terms) {
  std::string instruction(pack.answer_prompt);
  const std::string_view names = base::trim_white_space(names_and_terms);
  if (!names.empty()) {
    instruction += "\n\n";
    instruction += pack.terms_label;
    instruction += ": ";
    instruction += names;
  }
  return instruction;
}

std::string ask_prompt(std::span<const MeetingLine> lines, const MeetingNotes& notes,
                       std::span<const std::size_t> shown, std::string_view question) {
  std::string out;
  add_line(out, kAskNotesHeading);
  add_line(out, "Summary: " + (notes.summary ? notes.summary->text : std::string("(none)")));
  for (const NotesDecision& decision : notes.decisions) {
    add_line(out, "Decided: " + decision.text + " " + ids_text(decision.lines));
  }
  for (const NotesAction& action : notes.actions) {
    std::string text = "To do: " + action.task;
    if (action.owner || action.due) {
      text += " (";
      if (action.owner) text += *action.owner;
      if (action.owner && action.due) text += ", ";
      if (action.due) text += *action.due;
      text += ")";
    }
    add_line(out, text + " " + ids_text(action.lines));
  }
  out += '\n';
  add_line(out, kAskLinesHeading);
  std::optional<std::size_t> last;
  for (const std::size_t at : shown) {
    if (at >= lines.size()) continue;
    // Before the first written line, a position other than 0 means a gap; later, a jump of more
    // than one does. After 1, position 3 gets a mark and position 2 does not.
    if (last ? at > *last + 1 : at != 0) add_line(out, kAskLeftOut);
    const MeetingLine& line = lines[at];
    std::string text = "[" + std::to_string(line.id) + "] ";
    if (line.speaker) text += *line.speaker + ": ";
    text += line.heard;
    if (!line.translation.empty() && line.translation != line.heard) text += " | " + line.translation;
    add_line(out, text);
    // Set only for lines really written: with five lines and positions 0, 1, 3, 7 it stays at 3,
    // and 4 != 5 adds the closing mark.
    last = at;
  }
  // When no line was written there is no mark at all, even if the meeting has lines.
  if (last && *last + 1 != lines.size()) add_line(out, kAskLeftOut);
  out += '\n';
  out += "Question: ";
  out += question;
  return out;
}

std::string ask_retry_prompt(std::string_view request, std::span<const std::string> words) {
  std::string out(request);
  out += "\n\n";
  out += kAskRetryLead;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ", ";
    out += words[i];
  }
  out += kAskRetryTail;
  return out;
}

}  // namespace tavro::engine
