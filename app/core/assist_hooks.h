// AssistHooks: what the core asks of the assist module (app/assist: speak-to-type and my speech), which sits
// above it. The assist module fills the record (assist::program_assist_hooks) and app/main.cpp hands it to the
// App; an empty hook does nothing.
//
//   options.assist = assist::program_assist_hooks(assist::program_speak_to_type_runs(lines), my_speech_runs);
//   assist_give_way(app, config);   // a live run starts with `config`
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/session_config.h"
#include "platform/global_keys.h"

namespace tavro::app::core {

class App;

struct AssistHooks {
  // stop: at exit: speak-to-type's session is released and its worker ended (channel closed, thread joined).
  std::function<void(App&)> stop;
  // give_way: a live run with this configuration starts: a kept speak-to-type session that no run uses is
  // released, and my speech halts ("meeting-first") when the run's models do not fit beside it.
  std::function<void(App&, const engine::SessionConfig&)> give_way;
  // my_speech_end: the window or taker `label` leaves my speech.
  std::function<void(App&, std::string_view label)> my_speech_end;
  // my_speech_meeting_check: the meeting's session runs (on) or not; my speech follows it when it qualifies.
  std::function<void(App&, bool on)> my_speech_meeting_check;
  // shortcut: a press or release of a grabbed key combination, before the shortcut actions; answers whether
  // speak-to-type took it (its own shortcut, and Escape, Enter and Tab while it holds them).
  std::function<bool(App&, const platform::KeyAccelerator& key, bool released)> shortcut;
  // selection: the shortcut action "selection" was pressed: a capture of the selected text starts.
  std::function<void(App&)> selection;
  // camera_support: the virtual camera's set-up word ("ready", "not-set-up", ...); none: "unsupported".
  std::function<std::string(const App&)> camera_support;
  // camera_stop: the "speak" window's end, before its my-speech run ends: the virtual camera stopped, the call
  // returning once its thread has ended; nothing when it does not run.
  std::function<void(App&)> camera_stop;
  // own_voice_check: once at start: the user's voice file deleted when it is no longer kept.
  std::function<void(App&)> own_voice_check;
  // own_voice_record_cancel: the own-voice recording in progress, if any, collected and dropped.
  std::function<void(App&)> own_voice_record_cancel;
};

}  // namespace tavro::app::core
