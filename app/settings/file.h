// The settings file: "config.json" in the configuration folder, read once at start and replaced atomically at
// every saved change.
//
// Reading is forgiving about the encoding (UTF-8 with or without a byte-order mark, UTF-16 of either byte
// order with its mark) and converts one older key ("layout"); after a successful read a few values are
// repaired once (they reach the file with the next save). A missing file gives the first-run settings. A file
// that cannot be read leaves the program on the defaults and is kept as it is: the first saved change copies
// it to "config.json.bak" before replacing it, and a save whose copy fails is refused, so that a file the
// user could still mend is never lost.
//
//   tavro::app::settings::SettingsFile file(tavro::app::settings::config_path(env, folders.config));
//   tavro::app::settings::Settings in_force = file.load(display_language);   // file.load_failure() tells why
//   ...
//   if (auto saved = file.save(changed); !saved) show(saved.error().message);
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/files.h"
#include "settings/record.h"

namespace tavro::app::settings {

inline constexpr std::string_view kSettingsFileName = "config.json";

// The largest settings file read; a larger one is a failed load (and is kept for the backup).
inline constexpr std::size_t kMaxSettingsFileBytes = 4 * 1024 * 1024;

// config_path: the settings file's path. `TAVRO_CONFIG`, when set and not empty, names it: as it is when
// absolute, within `folder` when relative; otherwise it is "config.json" in `folder`. Never fails.
std::filesystem::path config_path(const base::EnvLookup& env, const std::filesystem::path& folder);

// config_path_override: config_path when `TAVRO_CONFIG` is set and not empty, nullopt otherwise. Stores that
// keep their files beside the settings file (the glossary list, saved meetings) consult it.
std::optional<std::filesystem::path> config_path_override(const base::EnvLookup& env,
                                                          const std::filesystem::path& folder);

// settings_folder_candidates: where a settings file may be found: the program's configuration folder, then its
// data folder (`program`: base::program_folders), leaving out one that could not be resolved (empty).
std::vector<std::filesystem::path> settings_folder_candidates(const base::UserFolders& program);

// backup_path_for: the backup beside the settings file: its extension (the part of the name after the last
// dot, unless that dot starts the name) replaced by "json.bak", or ".json.bak" appended when it has none:
// config.json -> config.json.bak, my.conf -> my.json.bak, settings -> settings.json.bak.
std::filesystem::path backup_path_for(const std::filesystem::path& path);

// first_run_settings: the defaults, with `meeting_pair` from English into the display language `tag` when
// its part before the first "-" or "_" is (in any ASCII case) "ko", "ja", "zh" or "es": "en-ko", "en-ja",
// "en-zh", "en-es". Any other tag, or none, leaves the defaults.
Settings first_run_settings(std::optional<std::string_view> tag);

// settings_load: the record of the settings file at `path`, repaired, its numbers kept in their ranges
// (settings_clamp; the file keeps what it had until the next save). When the file (or a folder on its
// path) does not exist, it is first_run_settings(display_language), and nothing is written.
// Every failure is an error whose text starts with the path and ": ", then:
//   Io "could not read the file"                   not readable (a folder, no permission, a read error)
//   InvalidInput "the file is too large"           more than kMaxSettingsFileBytes
//   InvalidInput "not UTF-8 or UTF-16 text"        undecodable bytes, an unpaired UTF-16 surrogate
//   InvalidInput "parse error at line L, column C: ..."   not one JSON value (also empty, or only a mark);
//                                                  the message never quotes the text around the fault
//   InvalidInput "number overflow parsing '1e400'" a number no double holds
//   InvalidInput "invalid type: sequence, expected struct Settings"   a value that is no object
//   InvalidInput, the settings_from_value text     a member that does not convert
// Duplicate members: the later one counts. The file is never changed by loading.
[[nodiscard]] Result<Settings> settings_load(const std::filesystem::path& path,
                                             std::optional<std::string_view> display_language);

// settings_file_value: the file at `path` as one JSON value, read and decoded as settings_load reads it (its
// size limit, byte-order marks, UTF-16), without making a settings record of it: for one member of a file that
// another build of the program may have written, whose other members need not read as this build's. Fails
// with NotFound when the file does not exist, else with settings_load's errors before "invalid type".
[[nodiscard]] Result<nlohmann::json> settings_file_value(const std::filesystem::path& path);

// settings_write: replaces the file at `path` with the record's file text (UTF-8, no byte-order mark),
// through write_file_atomic, readable by the user only (it may hold the cloud key). Missing folders above it
// are created. Fails (naming no path) with Io "could not create the settings folder: <system text>", Io
// "could not write the file" (the old file then stays whole), or InvalidInput "the settings hold a number
// that JSON cannot store" (nothing is written).
[[nodiscard]] Result<void> settings_write(const Settings& settings, const std::filesystem::path& path);

// SettingsFile: the settings file of one run with its load-failure note: the error text of a failed load,
// held until the unreadable file has been copied to its backup and replaced by a good save. Every method is
// safe to call from any thread; saves are serialised.
class SettingsFile {
 public:
  explicit SettingsFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  // load: the settings to put in force at start: the file's record, the first-run record when there is no
  // file, or settings_default() when the load failed, whose text becomes the load-failure note.
  Settings load(std::optional<std::string_view> display_language);

  // load_failure: the load-failure note, or nullopt.
  std::optional<std::string> load_failure() const;

  // backup_pending: whether the note is held (the next save copies the file first). A save that only
  // records what the program cleared (at the start of listening) is skipped while this is true.
  bool backup_pending() const;

  // save: writes `settings` with settings_write. While the note is held, the file is first copied byte for
  // byte to backup_path_for(path()) (unless it no longer exists); a failed copy refuses the save with Io
  // "could not back up the settings file that could not be read" and nothing is written. The note is dropped
  // only when both the copy and the write succeeded, so a run makes one backup at most. Fails as
  // settings_write does; the file is then unchanged.
  [[nodiscard]] Result<void> save(const Settings& settings);

 private:
  [[nodiscard]] Result<void> back_up() const;

  std::filesystem::path path_;
  mutable std::mutex mutex_;
  std::optional<std::string> load_failure_;
};

}  // namespace tavro::app::settings
