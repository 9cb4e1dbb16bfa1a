// MeetingPreview: the made-up answers of preview mode, which shows the pages without models. The commands
// that steer a meeting ask it first; while it is off they reach the running session.
//
//   if (preview.preview_enabled()) return emit_engine(app, preview.preview_recall(preview.preview_last_line()));
//
// The program's preview (program_preview) is on with preview mode (preview_enabled); its made-up answers and
// its meeting are the App's (AppParts::preview), null ones and no meeting with none. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/state/host_run.h"

namespace tavro::app::core {

class App;

class MeetingPreview {
 public:
  virtual ~MeetingPreview() = default;

  // preview_enabled: preview mode is on.
  virtual bool preview_enabled() const = 0;
  // preview_last_line: the id of the line the preview played last; none before the first.
  virtual std::optional<std::uint64_t> preview_last_line() const = 0;
  // The "engine" payloads preview mode shows: "reply" for `text`, "recall" ending at `last_line`, "answer"
  // to the question `id`.
  virtual nlohmann::json preview_reply(std::string_view text) const = 0;
  virtual nlohmann::json preview_recall(std::optional<std::uint64_t> last_line) const = 0;
  virtual nlohmann::json preview_answer(std::uint64_t id, std::string_view question,
                                        std::optional<std::uint64_t> last_line) const = 0;
  // preview_emit_later: emits `payload` as "engine" 1.5 seconds from now, from a thread of its own.
  virtual void preview_emit_later(App& app, nlohmann::json payload) const = 0;
  // preview_meeting: the body of a preview host (preview_host_start), on the host's thread: plays the scripted
  // meeting, its line ids from `run_base`, and ends it with its notes; returns once the meeting is over.
  virtual void preview_meeting(App& app, std::uint64_t run_base, HostStart start) const = 0;
};

// program_preview: the program's preview: while preview mode is on for `app`, the App's answers (or null ones
// when it has none); off otherwise.
const MeetingPreview& program_preview(const App& app);

}  // namespace tavro::app::core
