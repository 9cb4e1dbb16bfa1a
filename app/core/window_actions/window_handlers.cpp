#include "core/window_actions/window_handlers.h"

#include <nlohmann/json.hpp>

#include "core/app.h"
#include "core/assist_hooks.h"
#include "core/assist_steps.h"
#include "core/caption_window/app_bar.h"
#include "core/caption_window/band.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_placement.h"
#include "core/caption_window/snap.h"
#include "core/engine_slot/prepare.h"
#include "core/engine_slot/rehearsal_suspension.h"
#include "core/state_steps.h"
#include "core/window_actions/window_open.h"

namespace tavro::app::core {

void ask_before_close(App& app, const WindowEvent& event) {
  if (event.kind != WindowEventKind::CloseRequested) return;
  if (!app.state().engine.engine_alive()) return;
  if (event.label != "captions" && event.label != "room") return;
  event.hold.keep_open();
  (void)app.windows().focus(event.label);
  (void)app.emitter().emit_to(event.label, "close-asked", event.label);
}

CaptionWindowSteps caption_window_steps() {
  return {.snap_follow_start = [](App& app) { snap_follow_start(app); },
          .placement_saver_start = [](App& app) { caption_placement_saver_start(app); },
          .app_bar_remove = [] { app_bar_remove(); },
          .frame_redraw = [](App& app) { frame_redraw(app, "captions"); }};
}

void caption_window_events(App& app, const WindowEvent& event, const CaptionWindowSteps& steps) {
  switch (event.kind) {
    case WindowEventKind::Moved:
    case WindowEventKind::Resized: {
      if (event.kind == WindowEventKind::Moved) steps.snap_follow_start(app);
      if (caption_move_stamp_set(app)) steps.placement_saver_start(app);
      break;
    }
    case WindowEventKind::Destroyed: steps.app_bar_remove(); break;
    case WindowEventKind::Focused:
    case WindowEventKind::Unfocused: steps.frame_redraw(app); break;
    default: break;
  }
}

void setup_window_events(App& app, const WindowEvent& event) {
  if (event.kind == WindowEventKind::Destroyed) setup_closed_discard(app);
}

void ended_window_events(App& app, const WindowEvent& event) {
  if (event.kind == WindowEventKind::CloseRequested) {
    if (!app.state().engine.engine_alive()) app.tasks().spawn([&app] { (void)open(app, "start"); });
  } else if (event.kind == WindowEventKind::Destroyed) {
    ended_card_clear(app);
    app.state().engine.engine_stop_with(false);
  }
}

void settings_window_events(App& app, const WindowEvent& event) {
  if (event.kind != WindowEventKind::Destroyed) return;
  app.tasks().spawn_blocking([&app] { own_voice_record_cancel(app); });
}

void speech_window_events(App& app, std::string_view label, const WindowEvent& event) {
  if (event.kind != WindowEventKind::Destroyed) return;
  app.tasks().spawn_blocking([&app, label = std::string(label)] {
    if (label == "speak") camera_stop(app);
    my_speech_end(app, label);
  });
}

void selection_window_events(App& app, const WindowEvent& event) {
  if (event.kind == WindowEventKind::Unfocused) (void)app.windows().hide(event.label);
}

void rehearsal_window_events(App& app, const WindowEvent& event) {
  if (event.kind == WindowEventKind::Destroyed) rehearsal_release(app);
}

void close_handler_add(App& app, std::string_view label) {
  app.window_handlers().add(std::string(label), [&app](const WindowEvent& event) { ask_before_close(app, event); });
}

void caption_handlers_add(App& app) {
  band_watch_start(app);
  app.window_handlers().add("captions", [&app, steps = caption_window_steps()](const WindowEvent& event) {
    caption_window_events(app, event, steps);
    if (event.kind == WindowEventKind::Destroyed) band_stir(app);
  });
}

void window_handlers_attach(App& app, std::string_view label) {
  const std::string own(label);
  const auto add = [&](void (*handler)(App&, const WindowEvent&)) {
    app.window_handlers().add(own, [&app, handler](const WindowEvent& event) { handler(app, event); });
  };
  if (label == "captions") {
    close_handler_add(app, label);
    caption_handlers_add(app);
  } else if (label == "room" || label == "speak") {
    if (label == "room") close_handler_add(app, label);
    app.window_handlers().add(own, [&app, own](const WindowEvent& event) { speech_window_events(app, own, event); });
  } else if (label == "setup") {
    add(&setup_window_events);
  } else if (label == "ended") {
    add(&ended_window_events);
  } else if (label == "settings") {
    add(&settings_window_events);
  } else if (label == "selection") {
    add(&selection_window_events);
  } else if (label == "rehearsal") {
    add(&rehearsal_window_events);
  }
}

}  // namespace tavro::app::core
