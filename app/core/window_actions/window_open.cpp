#include "core/window_actions/window_open.h"

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/caption_window/caption_dock.h"
#include "core/engine_slot/prepare.h"
#include "core/fatal.h"
#include "core/program_settings/theme.h"
#include "core/window_actions/window_handlers.h"
#include "core/windows/boot_watchdog.h"
#include "settings/derived/features.h"
#include "settings/record.h"

namespace tavro::app::core {
namespace {

constexpr std::string_view kBrowserMenuAsset = "shared/browser-menu.js";

bool has_boot_watchdog(std::string_view label) {
  for (std::string_view watched : {"setup", "settings", "start", "saved", "ended", "speak"}) {
    if (label == watched) return true;
  }
  return false;
}

settings::Settings settings_now(App& app) {
  return app.state_registered() ? app.state().settings_in_force() : settings::settings_default();
}

}  // namespace

std::string page_address(std::string_view declared, std::optional<std::string_view> page) {
  if (!page) return std::string(declared);
  const std::string_view base = declared.substr(0, declared.find('#'));
  return std::string(base) + "#" + std::string(*page);
}

std::vector<std::string> window_scripts(const assets::AssetLookup& assets) {
  std::vector<std::string> scripts;
  scripts.push_back("window.TAVRO_NAME = " + nlohmann::json(std::string(kProductName)).dump() + ";");
  scripts.push_back("window.TAVRO_NATIVE_EDGE = false;");
  if (assets) {
    if (auto menu = assets(kBrowserMenuAsset)) scripts.push_back(std::move(*menu));
  }
  return scripts;
}

Result<assets::WindowOpening> window_opening_for(std::span<const assets::WindowDecl> table, std::string_view label,
                                                 const settings::Settings& in_force,
                                                 std::optional<std::string_view> page,
                                                 const assets::AssetLookup& assets) {
  const assets::WindowDecl* decl = assets::find_window_decl(table, label);
  if (decl == nullptr) return fail(ErrorKind::NotFound, "no window " + std::string(label));
  assets::WindowOpening opening;
  opening.decl = *decl;
  opening.address = page_address(decl->page, page);
  if ((label == "captions" || label == "notes") && decl->on_top) {
    opening.decl.on_top = in_force.profile == "viewing" ? in_force.viewing_on_top : in_force.caption_on_top;
  }
  opening.scripts = window_scripts(assets);
  if (!decl->transparent && decl->dark) opening.theme = assets::WindowTheme::Dark;
  return opening;
}

Result<void> create_with(App& app, std::string_view label, bool app_bar_allowed, std::optional<std::string_view> page) {
  const settings::Settings in_force = settings_now(app);
  auto opening = window_opening_for(app.window_table(), label, in_force, page,
                                    [&app](std::string_view path) { return app.asset(path); });
  if (!opening) return std::unexpected(opening.error());
  // Built in the theme in force, so that it never shows the other one first.
  if (opening->theme) opening->theme = window_theme(app);
  if (auto built = app.windows().create(*opening); !built) return built;

  (void)app.windows().set_theme(label, window_theme(app));
  if (label == "captions") window_look_apply(app, label, in_force);
  if (label == "room") {
    (void)app.windows().set_content_protected(label, settings::screen_capture_hidden(in_force));
  }
  if (label == "captions") caption_dock(app, in_force, app_bar_allowed);
  window_handlers_attach(app, label);
  if (has_boot_watchdog(label)) boot_watchdog(app, label);
  return {};
}

Result<void> create_without_app_bar(App& app, std::string_view label) {
  return create_with(app, label, false, std::nullopt);
}

Result<void> open(App& app, std::string_view label) {
  if (!app.windows().exists(label)) {
    auto created = create_with(app, label, true, std::nullopt);
    // Another thread may have made it meanwhile: then bring that one forward.
    if (created || created.error().message != kWindowOpenAlready) return created;
  }
  (void)app.windows().unminimize(label);
  (void)app.windows().show(label);
  if (label == "captions") caption_redock(app, settings_now(app));
  (void)app.windows().focus(label);
  return {};
}

bool page_id_valid(std::string_view page) {
  if (page.empty() || page.size() > 64) return false;
  for (const char c : page) {
    const bool ascii_letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ascii_letter && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  }
  return true;
}

std::string page_ask_script(std::string_view page) {
  const std::string key = nlohmann::json("tavro.asked.page").dump();
  const std::string id = nlohmann::json(std::string(page)).dump();
  const std::string hash = nlohmann::json("#" + std::string(page)).dump();
  return "if (window.tavroResetting) { try { sessionStorage.setItem(" + key + ", " + id +
         "); } catch (e) {} } else location.hash = " + hash + ";";
}

Result<void> open_window_page(App& app, std::string_view label, std::string_view page) {
  if (!page_id_valid(page)) return fail(ErrorKind::InvalidInput, "no page " + std::string(page));
  if (!app.windows().exists(label)) return create_with(app, label, true, page);
  TAVRO_TRY(open(app, label));
  return app.windows().run_script(label, page_ask_script(page));
}

void boot_watchdog(App& app, std::string_view label) {
  const std::string script = boot_reload_script(app.windows().address(label));
  if (!app.watchdogs().arm(app.windows(), std::string(label), script)) fatal("failed to spawn thread");
}

}  // namespace tavro::app::core
