// Application sound over the platform layer: the AppSound ("audio/source.h") that a capture uses to find a
// chosen application, to notice that it moved and to open loopback sources of process trees
// ("audio/loopback.h"), and the list of sound sessions these questions start from.
//
// Sessions are the platform's application sessions (PulseAudio sink inputs) with the process that plays
// each; notification sounds are left out, as the system sounds are on other platforms. An application's
// name is what the desktop calls its executable (platform::AppCatalog), else the name its sessions give
// themselves, else its executable's name (app_display_name). Lookups run on a short-lived
// "tavro-audio-apps" thread that is joined before they return.
//
//   auto app_sound = tavro::audio::app_sound_new({.apps = app_audio, .processes = processes,
//                                                 .watch = process_watch, .catalog = catalog,
//                                                 .own_pid = tavro::platform::own_pid()});
//   auto capture = tavro::audio::capture_start({.app = "firefox-esr", .pc_sound = true},
//                                              {.audio = audio_system, .app_sound = app_sound});
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/app.h"
#include "audio/error.h"
#include "audio/source.h"
#include "platform/app_catalog.h"
#include "platform/audio.h"
#include "platform/process_watch.h"
#include "platform/processes.h"

namespace tavro::audio {

// AppIconPng: the PNG the application list shows for the executable `exe` (a full path, or an executable's
// name alone), made from `catalog`'s icon for it; nullopt when there is none it can show.
using AppIconPng = std::function<std::optional<std::vector<std::uint8_t>>(platform::AppCatalog& catalog,
                                                                          const std::filesystem::path& exe)>;

// AppSoundSystem: what application sound works on.
struct AppSoundSystem {
  std::shared_ptr<platform::AppAudio> apps;        // the sessions and their sound; required
  std::shared_ptr<platform::Processes> processes;  // the process table; required
  std::shared_ptr<platform::ProcessWatch> watch;   // ends of captured applications; none: the table is polled
  std::shared_ptr<platform::AppCatalog> catalog;   // names and icons; none: no description, no icons
  std::uint32_t own_pid = 0;                       // this program's process id (platform::own_pid())
  // icon_png: how the application list turns the catalog's icons into the ones it shows; none: no icons.
  // The shell decodes and checks each one (it has the image decoder this library does without).
  AppIconPng icon_png;
};

// audio_sessions: the session list the rules of "audio/app.h" work on: one entry per session with its process
// (0 when unknown) and whether it plays, in the platform's order, notification sounds left out. Fails with
// AppSound and the audio system's text.
[[nodiscard]] AudioResult<std::vector<SessionEntry>> audio_sessions(platform::AppAudio& apps);

// app_description: the name the system gives the application whose root process is `root`: the catalog's
// name for `path` when there is one, else the first non-blank name a session of that root's tree gives
// itself; nullopt when neither says anything.
std::optional<std::string> app_description(const AppSoundSystem& system, const ProcessTable& table,
                                           const std::vector<platform::SoundSession>& sessions, std::uint32_t root,
                                           const std::optional<std::filesystem::path>& path);

// on_apps_thread: runs `work` on a "tavro-audio-apps" thread and waits for it; its answer, or AppSound
// "failed to start a thread" when the thread cannot start, or AppSound "the app list failed" when `work`
// throws. `work` hands its result out through what it captured.
[[nodiscard]] AudioResult<void> on_apps_thread(const std::function<AudioResult<void>()>& work);

// app_sound_new: the AppSound of this system. app_find and app_moved_check answer as the rules of
// "audio/app.h" say over fresh sessions and a fresh process table (a failed listing is AppSound with the
// audio system's text); loopback_open is "audio/loopback.h"'s; the probe opens and closes an Exclude
// loopback. Requires system.apps and system.processes.
std::shared_ptr<AppSound> app_sound_new(AppSoundSystem system);

}  // namespace tavro::audio
