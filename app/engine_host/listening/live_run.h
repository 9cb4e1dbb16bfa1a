// LiveRun: what a live run's host is given when its turn comes: the session's configuration and the
// starting caller's options, the two screen flags, the run's capture share and the host's own start (its
// flags, command channel and the slot's shared cells). engine_slot_start ("engine_host/listening/live_start.h") makes
// it; the host's body (engine_host_thread) runs the session with it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "base/error.h"
#include "core/state/capture_share.h"
#include "core/state/host_run.h"
#include "engine/session_config.h"
#include "settings/session/session_setup.h"
#include "settings/session/voice.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// HostOptions: the starting caller's record for the host, handed over unchanged: the items of the settings
// the session's configuration has no field for.
struct HostOptions {
  settings::SessionExtras extras;  // the host sends the condensed pace and the names listened for
  bool quiet_start = false;        // the notes-saving state is not announced at the start
  // voice: the session's speech-output plan for the speech queue, or the word of a voice refused.
  Result<std::optional<settings::VoicePlan>> voice = std::optional<settings::VoicePlan>();
};

// ScreenFlags: what the host reads from the screen for the session.
struct ScreenFlags {
  bool screen_terms = false;  // terms read from the screen boost recognition
  bool slides = false;        // slides read from the screen are translated
};

struct LiveRun {
  engine::SessionConfig config;
  HostOptions options;
  ScreenFlags screen;
  app::core::CaptureShare capture;  // the run's capture share: the kept one when it is reused
  bool capture_reused = false;      // the share is the previous run's, with its open capture
  // meeting_carried: a restart for a changed setting: the meeting goes on, with its record (lines, marks,
  // saving), its start time and its run of kept lines.
  bool meeting_carried = false;
  std::uint64_t run = 0;  // the run number of the kept caption lines
  app::core::HostStart host;
};

// LiveHostBody: the body of a live run's host.
using LiveHostBody = std::function<void(app::core::App&, LiveRun)>;

// engine_host_thread: the live run's host with the program's services: engine_host_run(app, run,
// program_host_services(app)) ("engine_host/listening/host_thread.h").
void engine_host_thread(app::core::App& app, LiveRun run);

}  // namespace tavro::app::engine_host
