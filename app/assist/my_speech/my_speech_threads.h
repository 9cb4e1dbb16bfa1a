// The bodies of a my-speech run, on the run's thread "my-speech" (my_speech_spawn, my_speech_preview_spawn):
// the live run over a session of its own and the preview's scripted lines. Both publish into the run's slots
// with my_speech_publish and return once the run's stop flag is raised.
//
//   my_speech_engine_thread(app, assist_session_starter(app), std::move(config), std::move(context));
#pragma once

#include <vector>

#include "assist/my_speech/my_speech_runs.h"
#include "assist/scripted_lines.h"
#include "engine_host/listening/session_handle.h"

namespace tavro::app::assist {

// kLoadingWait: how long a run waits for the meeting's engine to finish loading before it starts anyway.
inline constexpr base::Duration kLoadingWait = std::chrono::seconds(30);

// other_side_pair: the pair of the other side's latest pack (my_speech_pack), Korean into English while none is
// known.
engine::LanguagePair other_side_pair(const core::LanguagePackSlot& slot);

// my_speech_engine_thread: while the meeting's engine loads, publishes the state "loading" (what:
// "translation model") and waits, up to kLoadingWait (a stop then ends the run with no session). Then it
// starts the session of `config` through `start` and, until the stop flag rises or the session ends, every
// 150 ms at most: mirrors the program's pause into the session, hands a following session the other side's
// pack when its pair changed ("ko-en" while none is known), and publishes each event assist_event_record keeps
// and the "timing" records. A translated line into exactly "en", with no error, goes to the read-aloud
// reader. A session that does not start publishes the state "failed" with the start's error.
void my_speech_engine_thread(core::App& app, const engine_host::SessionStarter& start, engine::SessionConfig config,
                             MySpeechRunContext context);

// my_speech_preview_thread: `lines` published at their delays (scripted_lines_play), then idle until stopped.
void my_speech_preview_thread(core::App& app, const std::vector<ScriptedLine>& lines, MySpeechRunContext context);

}  // namespace tavro::app::assist
