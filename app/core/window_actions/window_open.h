// Creating and opening the program's windows.
//
// No window exists at start: each is made on demand from its row of the window table. create_with builds it
// with the scripts every page runs first, the theme it starts in and, for some labels, settings-dependent
// properties and handlers; open brings an existing window forward or creates it. Both may be called from any
// thread.
//
//   if (auto shown = open(app, "settings"); !shown) log_line("tavro", shown.error().message);
//   (void)create_with(app, "settings", true, "about");   // the settings page at its "about" part
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/asset_lookup.h"
#include "assets/window_decl.h"
#include "base/error.h"
#include "core/product.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// page_address: the address of a window declared at `declared` asked to open at `page`: the declared address
// up to its first "#", then "#", then `page` (the settings page asked for "about" opens at
// "settings.html#about"). Without a page the declared address stays.
std::string page_address(std::string_view declared, std::optional<std::string_view> page);

// window_scripts: the scripts run before every page's own, in order: "window.TAVRO_NAME = \"Tavro\";",
// "window.TAVRO_NATIVE_EDGE = false;" (the system never shapes the window corners here), and the text of the
// asset "shared/browser-menu.js" when it is embedded.
std::vector<std::string> window_scripts(const assets::AssetLookup& assets);

// window_opening_for: the opening of a new window `label` under the settings `in_force`: the row's properties; the
// address of page_address; for "captions" and "notes", when the row keeps the window on top, the settings
// decide instead (`viewing_on_top` in the profile "viewing", else `caption_on_top`); the scripts of
// window_scripts; the dark theme for rows that start dark, none for transparent ones. Fails with NotFound
// "no window {label}" for a label outside the table.
[[nodiscard]] Result<assets::WindowOpening> window_opening_for(std::span<const assets::WindowDecl> table,
                                                               std::string_view label,
                                                               const settings::Settings& in_force,
                                                               std::optional<std::string_view> page,
                                                               const assets::AssetLookup& assets);

// create_with: builds the window `label` (see window_opening_for; the settings in force, or the defaults before
// set-up registered them) and gives it window_theme, then per label: "captions" takes its look
// (window_look_apply); "room" is hidden from screen capture when `hide_from_screen_capture`, `screen_terms` or
// `slide_translation` is on or the profile is "viewing"; the window's own handlers are attached
// (window_handlers_attach, "core/window_actions/window_handlers.h"); "setup", "settings", "start", "saved",
// "ended" and "speak" get their boot watchdog. `app_bar_allowed` is the caption window's permission to dock as
// an app bar. Fails with "no window {label}" (nothing is created) or with the shell's text (no window exists
// then); window requests after the build that fail are ignored.
[[nodiscard]] Result<void> create_with(App& app, std::string_view label, bool app_bar_allowed,
                                       std::optional<std::string_view> page);

// create_without_app_bar: create_with `label` with no app bar and the page the window declares; the App's
// AppParts::make_window, through which the caption window makes its own windows.
[[nodiscard]] Result<void> create_without_app_bar(App& app, std::string_view label);

// open: an existing window is un-minimised, shown and given the keyboard focus (failures of these requests are
// ignored); a missing one is made by create_with with the app-bar permission and no page, whose failure is
// returned.
[[nodiscard]] Result<void> open(App& app, std::string_view label);

// page_id_valid: 1 to 64 characters, each an ASCII letter or digit, "-" or "_".
bool page_id_valid(std::string_view page);

// page_ask_script: the script that makes an open window's page show `page`: the address's fragment, or, while
// the page is going back to its first page (window.tavroResetting), the session storage key
// "tavro.asked.page" for the page that loads next. Every text is a JSON string literal.
std::string page_ask_script(std::string_view page);

// open_window_page: the window `label` at its sub-page `page`: created there when it does not exist, else
// brought forward (open) and its page told (page_ask_script). Fails with InvalidInput "no page {page}" for an
// id page_id_valid refuses (nothing opens), or with the error of the step that failed; a window shown stays
// shown when its script fails.
[[nodiscard]] Result<void> open_window_page(App& app, std::string_view label, std::string_view page);

// boot_watchdog: arms the boot watchdog ("core/windows/boot_watchdog.h") of the window `label` with the script
// for its current address. A thread that cannot start ends the process with "failed to spawn thread".
void boot_watchdog(App& app, std::string_view label);

}  // namespace tavro::app::core
