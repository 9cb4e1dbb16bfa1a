/*
 * Gathers the applications that have sound sessions and turns them into JSON text. Control starts
 * in audio_apps: audio_apps_list reads sessions and processes inside on_apps_thread,
 * app_list_build filters and groups them, and paths and names are filled in for the groups that
 * remain. Back in audio_apps, icons are added, the current choice is appended if absent, and the
 * entries are written out. The appended entry has to stay last, because audio_apps finds it by
 * looking at the back of the list.
 */
#include "audio/app_list.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "audio/internal/app_sessions.h"
#include "base/base64.h"
#include "base/text.h"

namespace tavro::audio {
namespace {

// The replace handler matters: by default dump throws on invalid UTF-8, and names taken from
// processes may hold any bytes.
std::string text_json(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::vector<ListedApp> app_list_build(const ProcessTable& table, const std::vector<SessionEntry>& sessions,
                                      std::uint32_t own_pid) {
  std::optional<std::string> own_exe;
  // When the table lacks the program's own pid, own_exe stays empty and the filter by name is
  // skipped; own_tree still holds own_pid itself.
  if (auto own = table.find(own_pid); own != table.end()) own_exe = own->second.exe;
  const auto own_tree = process_tree(table, own_pid);
  std::vector<ListedApp> listed;
  for (const auto& session : sessions) {
    if (session.pid == 0 || session.pid == own_pid || own_tree.count(session.pid)) continue;
    auto self = table.find(session.pid);
    if (self == table.end()) continue;
    const std::uint32_t root = app_root(table, session.pid);
    if (root == own_pid) continue;
    // This also leaves out a separately started instance of the program, which is outside
    // own_tree.
    if (own_exe && exe_names_equal(*own_exe, self->second.exe)) continue;
    auto root_record = table.find(root);
    // Grouping goes by the root's name, so a msedgewebview2.exe session under player.exe is listed
    // as player.exe.
    const std::string& exe = root_record != table.end() ? root_record->second.exe : self->second.exe;
    auto same =
        std::find_if(listed.begin(), listed.end(), [&](const ListedApp& a) { return exe_names_equal(a.exe, exe); });
    // Only the playing flag is merged. If root 10 is idle and a later root 50 of the same
    // executable plays, the single entry keeps pid 10 and is marked playing.
    if (same != listed.end()) {
      same->playing = same->playing || session.active;
      continue;
    }
    listed.push_back(ListedApp{{}, exe, std::nullopt, root, session.active});
  }
  // The sort must be stable to keep the order of first appearance within the playing and the idle
  // group.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const ListedApp& a, const ListedApp& b) { return a.playing && !b.playing; });
  return listed;
}

AudioResult<std::vector<ListedApp>> audio_apps_list(const AppSoundSystem& system) {
  // Both pointers are dereferenced in the callback below, so a missing one is reported before any
  // work starts.
  if (!system.apps || !system.processes) {
    return std::unexpected(AudioError{AudioErrorKind::AppSound, "not available on this system"});
  }
  std::vector<ListedApp> listed;
  // The callback's result carries only success or failure; the list itself leaves through
  // `listed`, captured by reference, and is returned only on success.
  auto ran = on_apps_thread([&]() -> AudioResult<void> {
    auto sessions = TAVRO_TRY(internal::listed_sessions(*system.apps));
    const ProcessTable table = process_snapshot(*system.processes);
    listed = app_list_build(table, internal::session_entries(sessions), system.own_pid);
    for (auto& app : listed) {
      // The path is set first because app_description takes it on the next line.
      app.path = system.processes->image_path(app.pid);
      app.name = app_display_name(app_description(system, table, sessions, app.pid, app.path), app.exe);
    }
    return {};
  });
  if (!ran) return std::unexpected(ran.error());
  return listed;
}

std::optional<std::string> app_icon_data_url(const AppSoundSystem& system, const std::filesystem::path& path) {
  if (!system.catalog || !system.icon_png) return std::nullopt;
  auto png = system.icon_png(*system.catalog, path);
  if (!png || png->empty()) return std::nullopt;
  return "data:image/png;base64," +
         base::base64_encode(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

AppEntry audio_app_entry(const ListedApp& app, const AppSoundSystem& system) {
  std::optional<std::string> icon;
  if (app.path) icon = app_icon_data_url(system, *app.path);
  return AppEntry{app.name, app.exe, app.playing, std::move(icon), false};
}

std::vector<AppEntry> app_list_with_current(std::vector<AppEntry> entries, const std::optional<std::string>& current) {
  if (!current) return entries;
  const std::string wanted(base::trim(*current));
  if (wanted.empty()) return entries;
  for (const auto& entry : entries) {
    if (base::iequals_ascii(entry.exe, wanted)) return entries;
  }
  // The name comes from the executable text alone: "org.example.player" is shown as "player",
  // while exe keeps the whole text.
  entries.push_back(AppEntry{audio_app_from_exe(wanted).name, wanted, std::nullopt, std::nullopt, true});
  return entries;
}

std::string app_entries_json(const std::vector<AppEntry>& entries) {
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AppEntry& e = entries[i];
    if (i > 0) out += ',';
    // Joining the text by hand fixes the key order, which nlohmann::json's default object would
    // sort alphabetically. Here playing has three outcomes: true, false, or null when unknown.
    out += "{\"name\":" + text_json(e.name) + ",\"exe\":" + text_json(e.exe) +
           ",\"playing\":" + (e.playing ? (*e.playing ? "true" : "false") : "null") +
           ",\"icon\":" + (e.icon ? text_json(*e.icon) : "null") + ",\"missing\":" + (e.missing ? "true" : "false") +
           "}";
  }
  out += ']';
  return out;
}

AudioResult<std::string> audio_apps(const AppSoundSystem& system, const std::optional<std::string>& current) {
  auto listed = TAVRO_TRY(audio_apps_list(system));
  std::vector<AppEntry> entries;
  entries.reserve(listed.size());
  // Icons are looked up here, after the callback given to on_apps_thread has delivered the list.
  for (const auto& app : listed) entries.push_back(audio_app_entry(app, system));
  entries = app_list_with_current(std::move(entries), current);
  // The chosen application that is not running is known by its executable's name alone: the catalog may
  // still have its icon.
  if (!entries.empty() && entries.back().missing && entries.back().exe.find('/') == std::string::npos) {
    entries.back().icon = app_icon_data_url(system, entries.back().exe);
  }
  return app_entries_json(entries);
}

}  // namespace tavro::audio
