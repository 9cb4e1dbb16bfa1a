// AssistHooks: what the core asks of the assist module (app/assist: speak-to-type), which sits above it. The
// assist module fills the record (assist::program_assist_hooks) and app/main.cpp hands it to the App; an empty
// hook does nothing.
//
//   options.assist = assist::program_assist_hooks(assist::program_speak_to_type_runs());
//   assist_give_way(app);   // a live run starts
#pragma once

#include <functional>

#include "platform/global_keys.h"

namespace tavro::app::core {

class App;

struct AssistHooks {
  // stop: at exit: speak-to-type's session is released and its worker ended (channel closed, thread joined).
  std::function<void(App&)> stop;
  // give_way: a live run starts: a kept speak-to-type session that no run uses is released.
  std::function<void(App&)> give_way;
  // shortcut: a press or release of a grabbed key combination, before the shortcut actions; answers whether
  // speak-to-type took it (its own shortcut, and Escape, Enter and Tab while it holds them).
  std::function<bool(App&, const platform::KeyAccelerator& key, bool released)> shortcut;
  // selection: the shortcut action "selection" was pressed: a capture of the selected text starts.
  std::function<void(App&)> selection;
};

// assist_stop: the exit step "assist": AssistHooks::stop, when set.
void assist_stop(App& app);
// assist_give_way: AssistHooks::give_way, when set. (The selection window's pending action and my speech, which
// give way too, are not built.)
void assist_give_way(App& app);

}  // namespace tavro::app::core
