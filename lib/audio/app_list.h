// The applications that play sound, for the settings page's choice of an application to listen to: the body
// of the page command `audio_apps`, and the helpers the application shell uses for its answer.
//
// The list holds one entry per application that has a sound session now (sessions of one executable are one
// entry), those playing first and otherwise in the order their sessions were found, each with its display
// name, executable name and icon; the program's own sessions never appear. The application chosen now is
// added at the end, marked missing, when it is not among them.
//
//   auto json = tavro::audio::audio_apps(app_sound_system, current);   // current: the "current" argument
//   if (!json) return command_failure(json.error().display());
//   return command_answer(*json);   // [{"name":"Firefox","exe":"firefox-esr","playing":true,"icon":...,...}]
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/app.h"
#include "audio/app_sound.h"
#include "audio/error.h"
#include "platform/app_catalog.h"

namespace tavro::audio {

// ListedApp: one application that has a sound session.
struct ListedApp {
  std::string name;                           // display name
  std::string exe;                            // executable name of its root process, as the table has it
  std::optional<std::filesystem::path> path;  // that executable's full path, when it can be read
  std::uint32_t pid = 0;                      // its root process
  bool playing = false;                       // one of its sessions plays

  friend bool operator==(const ListedApp&, const ListedApp&) = default;
};

// AppEntry: one element of the answer of `audio_apps`.
struct AppEntry {
  std::string name;
  std::string exe;
  std::optional<bool> playing;      // none only for the added entry of an application that is not running
  std::optional<std::string> icon;  // "data:image/png;base64,..." or none
  bool missing = false;             // true only for that added entry

  friend bool operator==(const AppEntry&, const AppEntry&) = default;
};

// app_list_build: the listed applications (without names and paths) of these sessions: sessions of process 0,
// of processes missing from the table, of the program's own process tree, of processes whose root is the
// program, and of processes with the program's executable name are left out; an application is its root's
// executable (the session's own when the root is not in the table), one entry per executable name
// (exe_names_equal, the first session's root kept), playing when any of its sessions plays; playing ones
// first, each group in the order of first appearance.
std::vector<ListedApp> app_list_build(const ProcessTable& table, const std::vector<SessionEntry>& sessions,
                                      std::uint32_t own_pid);

// audio_apps_list: app_list_build over fresh sessions and a fresh process table, with each application's
// executable path and display name (app_description, app_display_name), worked out on a "tavro-audio-apps"
// thread. Fails with AppSound: the audio system's text when the sessions cannot be listed, "failed to start a
// thread", or "the app list failed". A process table that cannot be read gives an empty list.
[[nodiscard]] AudioResult<std::vector<ListedApp>> audio_apps_list(const AppSoundSystem& system);

// app_icon_data_url: "data:image/png;base64," and the Base64 (with padding) of the PNG that system.icon_png
// makes of the catalog's icon for the executable at `path`; nullopt without a catalog, an icon_png or an icon.
std::optional<std::string> app_icon_data_url(const AppSoundSystem& system, const std::filesystem::path& path);

// audio_app_entry: one listed application as an answer's entry: its name, executable and playing flag, not
// missing, with app_icon_data_url of its path as its icon; no path, or no icon to show, gives no icon and the
// application stays.
AppEntry audio_app_entry(const ListedApp& app, const AppSoundSystem& system);

// app_list_with_current: `entries`, with an entry for `current` appended when, trimmed, it is not empty and
// no entry's exe equals it ignoring ASCII case: {app_display_name of it alone, the trimmed text, playing
// none, icon none, missing}. Otherwise the entries unchanged.
std::vector<AppEntry> app_list_with_current(std::vector<AppEntry> entries, const std::optional<std::string>& current);

// app_entries_json: the compact JSON array of the entries, keys "name", "exe", "playing", "icon", "missing"
// in that order ("[]" when empty). Invalid UTF-8 in a text is written as U+FFFD. Never fails.
std::string app_entries_json(const std::vector<AppEntry>& entries);

// audio_apps: the answer of the page command: audio_apps_list made into entries (audio_app_entry),
// app_list_with_current with `current` (the added entry with the catalog's icon for that executable name,
// when it has one and the name holds no "/"), as app_entries_json. Fails as audio_apps_list does.
[[nodiscard]] AudioResult<std::string> audio_apps(const AppSoundSystem& system,
                                                  const std::optional<std::string>& current);

}  // namespace tavro::audio
