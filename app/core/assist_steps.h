// assist_steps: the core's steps over the App that reach its AssistHooks, kept apart from the record so that
// the record sits below the App that holds it.
#pragma once

#include "core/assist_hooks.h"

namespace tavro::app::core {

class App;

// assist_stop: the exit step "assist": AssistHooks::stop, when set.
void assist_stop(App& app);
// assist_give_way: AssistHooks::give_way, when set.
void assist_give_way(App& app, const engine::SessionConfig& config);
// my_speech_end: AssistHooks::my_speech_end, when set.
void my_speech_end(App& app, std::string_view label);
// own_voice_record_cancel: AssistHooks::own_voice_record_cancel; without it the recording in progress, if
// any, is dropped (which stops it and waits for its thread).
void own_voice_record_cancel(App& app);
// own_voice_check: AssistHooks::own_voice_check, when set.
void own_voice_check(App& app);
// my_speech_meeting_check: AssistHooks::my_speech_meeting_check, when set.
void my_speech_meeting_check(App& app, bool on);
// camera_support_word: AssistHooks::camera_support, "unsupported" when it is not set.
std::string camera_support_word(const App& app);
// camera_stop: AssistHooks::camera_stop, when set.
void camera_stop(App& app);

}  // namespace tavro::app::core
