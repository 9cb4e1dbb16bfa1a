// WindowDecl and WindowOpening: what a program window is made of.
//
// Every window is one web view showing one page of the embedded frontend. Its declaration (one row of the
// window table, "assets/window_table.h") says how it looks; WindowOpening is the declaration made concrete for one
// window about to be created: its page address, the keep-on-top choice of the settings in force, the scripts
// every page runs first and the theme it starts in. Windows::create builds a window from a WindowOpening.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::app::assets {

// LogicalSize: a size in logical pixels (the desktop scale applies on top).
struct LogicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// WindowDecl: one window of the table. A window has no native frame (the page draws its own title bar) unless it
// is `decorated`; every one can be minimised, maximised and closed, takes file drops and has no fixed position or
// maximum size.
struct WindowDecl {
  std::string label;                    // "captions", "setup", ...
  std::string page;                     // the page of the embedded frontend, e.g. "setup.html"
  LogicalSize size;                     // the size it opens at
  std::optional<LogicalSize> min_size;  // the smallest size the user can give it; none: no minimum
  std::string title;                    // the declared title; a page may retitle its window in the UI language
  bool visible = true;                  // shown when created
  bool transparent = false;             // no background of its own: the page's transparent parts show through
  bool on_top = false;                  // keeps above other windows
  bool content_protected = false;       // hidden from screen capture
  bool skip_taskbar = false;            // no taskbar button
  bool resizable = true;
  bool focusable = true;       // false: never takes the keyboard focus
  bool click_through = false;  // true: the pointer's clicks and moves reach the windows below it
  bool shadow = true;
  bool fullscreen = false;
  bool centred = false;                   // opens in the middle of its screen
  bool dark = false;                      // starts in the dark theme before its theme is set
  std::optional<std::string> background;  // "#0D0F14"; none: transparent windows
  std::vector<std::string> effects;       // window effects asked of the system ("acrylic", ...)
  bool background_throttling = false;     // true: the web view may slow a hidden page's timers
  bool decorated = false;                 // true: the system's own title bar and frame (no table row asks it)

  friend bool operator==(const WindowDecl&, const WindowDecl&) = default;
};

enum class WindowTheme { Dark, Light };

// WindowOpening: a window about to be created.
struct WindowOpening {
  WindowDecl decl;                   // the declaration, with on_top as the settings decide
  std::string address;               // the page to show: "settings.html#about", or an external address
  std::vector<std::string> scripts;  // run at document creation, before the page's own scripts, in order
  std::optional<WindowTheme> theme;  // the theme it starts in; none for transparent windows

  friend bool operator==(const WindowOpening&, const WindowOpening&) = default;
};

// find_window_decl: the row of `label` in `table`, or nullptr.
inline const WindowDecl* find_window_decl(std::span<const WindowDecl> table, std::string_view label) {
  for (const auto& decl : table) {
    if (decl.label == label) return &decl;
  }
  return nullptr;
}

}  // namespace tavro::app::assets
