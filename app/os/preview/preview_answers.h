// Preview mode's made-up answers: what the meeting's commands show while the program plays a script instead
// of listening (the reply, the answer to a question, the recall), the sample notes of the end-of-meeting card
// and the notes a played script had given by a line; and the scripted meeting itself, which PreviewAnswers
// plays as the preview's host. Every payload is an engine event in its "engine" form.
//
//   options.preview = &os::program_preview_answers();      // the App asks it while preview mode is on
//   std::optional<json> notes = preview_notes_at(script.entries(), last_line);
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/engine_slot/meeting_preview.h"
#include "os/preview/preview_play.h"

namespace tavro::app::os {

// kPreviewAnswerDelay: how long a made-up answer takes, so that the page shows its waiting state first.
inline constexpr std::chrono::milliseconds kPreviewAnswerDelay{1500};

// preview_reply: the "reply" to the user's `text`: a fixed reply marked as a preview, nothing more.
nlohmann::json preview_reply(std::string_view text);

// preview_answer: the "answer" to question `id`: "no-lines" without `has_lines`; else "found" when the
// question, lower-cased, holds one of the release plan's keywords (English or Korean), resting on line
// min(latest_line, latest_line / 100 × 100 + 4), the sample meeting's line 4 of that run; else "not-said".
nlohmann::json preview_answer(std::uint64_t id, std::string_view question, bool has_lines, std::uint64_t latest_line);

// preview_recall: the "recall" of a fixed Korean summary, from and to `line` (none without one).
nlohmann::json preview_recall(std::optional<std::uint64_t> line);

// preview_ended_notes: the sample notes of the end-of-meeting card, lines counted from 0.
nlohmann::json preview_ended_notes();

// preview_notes_at: the first "notes" payload of `played`, when its summary's last line is a whole number
// not past `latest_line`; none in every other case (no notes, no last line, a line not reached yet).
std::optional<nlohmann::json> preview_notes_at(std::span<const PreviewEntry> played, std::uint64_t latest_line);

// PreviewAnswers: the program's preview answers. The meeting's line it answers about is the one the
// preview's player stores in `last_line` (0: none yet). Any thread.
class PreviewAnswers final : public core::MeetingPreview {
 public:
  bool preview_enabled() const override { return true; }
  std::optional<std::uint64_t> preview_last_line() const override;
  nlohmann::json preview_reply(std::string_view text) const override;
  nlohmann::json preview_recall(std::optional<std::uint64_t> last_line) const override;
  nlohmann::json preview_answer(std::uint64_t id, std::string_view question,
                                std::optional<std::uint64_t> last_line) const override;
  // preview_emit_later: emits `payload` kPreviewAnswerDelay from now on the App's clock, from a blocking task.
  void preview_emit_later(core::App& app, nlohmann::json payload) const override;
  // preview_meeting: the preview meeting (preview_meeting_thread) over the program's followers,
  // playing preview_meeting_script and ending, when the user stopped it early, with preview_notes_at's notes.
  void preview_meeting(core::App& app, std::uint64_t run_base, core::HostStart start) const override;

  // last_line: the id of the latest line the preview played (preview_play's `last_line`).
  std::atomic<std::uint64_t>& last_line() const { return last_line_; }

 private:
  mutable std::atomic<std::uint64_t> last_line_{0};
};

// program_preview_answers: the program's one PreviewAnswers, for AppParts::preview.
PreviewAnswers& program_preview_answers();

}  // namespace tavro::app::os
