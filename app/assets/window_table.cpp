#include "assets/window_table.h"

#include <vector>

namespace tavro::app::assets {
namespace {

constexpr const char* kPanel = "#0D0F14";
constexpr const char* kDeep = "#0B0C0F";

// A centred window on a dark panel background: the shape of most rows.
WindowDecl panel(std::string label, std::string page, LogicalSize size, LogicalSize min, std::string title,
                 const char* background = kPanel) {
  WindowDecl d;
  d.label = std::move(label);
  d.page = std::move(page);
  d.size = size;
  d.min_size = min;
  d.title = std::move(title);
  d.background = background;
  d.dark = true;
  d.centred = true;
  return d;
}

std::vector<WindowDecl> build_table() {
  std::vector<WindowDecl> t;

  WindowDecl captions;
  captions.label = "captions";
  captions.page = "index.html";
  captions.size = {620, 520};
  captions.min_size = LogicalSize{560, 360};
  captions.title = "Tavro";
  captions.transparent = true;
  captions.on_top = true;
  captions.content_protected = true;
  captions.effects = {"acrylic", "hudWindow"};
  captions.centred = true;
  t.push_back(captions);

  WindowDecl room = panel("room", "room.html", {1280, 800}, {800, 500}, "Tavro", kDeep);
  room.fullscreen = true;
  room.content_protected = true;
  t.push_back(room);

  t.push_back(panel("setup", "setup.html", {760, 640}, {640, 560}, "Tavro 시작하기"));
  t.push_back(panel("settings", "settings.html", {1000, 700}, {820, 600}, "Tavro 설정"));
  t.push_back(panel("start", "start.html", {560, 760}, {480, 640}, "Tavro"));
  t.push_back(panel("saved", "saved.html", {1000, 700}, {720, 480}, "Tavro"));
  t.push_back(panel("speak", "speak.html", {960, 460}, {520, 260}, "Tavro", kDeep));

  WindowDecl notes = panel("notes", "notes-window.html", {340, 460}, {260, 200}, "Tavro", "#111318");
  notes.centred = false;
  notes.visible = false;
  notes.resizable = false;
  notes.on_top = true;
  notes.content_protected = true;
  notes.skip_taskbar = true;
  t.push_back(notes);

  WindowDecl typing;
  typing.label = "typing";
  typing.page = "typing.html";
  typing.size = {600, 150};
  typing.title = "Tavro";
  typing.transparent = true;
  typing.resizable = false;
  typing.focusable = false;
  typing.on_top = true;
  typing.content_protected = true;
  typing.skip_taskbar = true;
  typing.shadow = false;
  t.push_back(typing);

  t.push_back(panel("ended", "ended.html", {560, 680}, {420, 420}, "Tavro"));

  WindowDecl selection = panel("selection", "selection.html", {460, 340}, {360, 240}, "Tavro");
  selection.centred = false;
  selection.visible = false;
  selection.on_top = true;
  selection.skip_taskbar = true;
  t.push_back(selection);

  WindowDecl snapboard;
  snapboard.label = "snapboard";
  snapboard.page = "snapboard.html";
  snapboard.size = {1280, 120};
  snapboard.title = "Tavro";
  snapboard.visible = false;
  snapboard.transparent = true;
  snapboard.resizable = false;
  snapboard.focusable = false;
  snapboard.click_through = true;
  snapboard.on_top = true;
  snapboard.skip_taskbar = true;
  snapboard.shadow = false;
  snapboard.background_throttling = true;
  t.push_back(snapboard);

  return t;
}

}  // namespace

std::span<const WindowDecl> window_table() {
  static const std::vector<WindowDecl> table = build_table();
  return table;
}

}  // namespace tavro::app::assets
