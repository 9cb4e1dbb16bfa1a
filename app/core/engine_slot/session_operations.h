// Small operations that reach a feature of the running session through the engine slot's cells: the extra
// language pairs listeners asked for, the link to an ended meeting that still answers questions, the
// speech queue's parts (voices per speaker, counters, a held line played aloud) and the notes switch.
// Each takes one cell's lock at a time, except session_targets_update (controls, then extra pairs), and
// calls into a shared object only after letting the cell's lock go. Any thread.
//
//   session_targets_update(slot, {{.source = "en", .target = "ja"}});   // sent when the pairs changed
//   if (auto name = speaker_voice_name(slot, 2)) reply(*name);
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "core/state/ask_link.h"
#include "core/state/engine_slot.h"
#include "engine/records/language_pair.h"
#include "speech/speech_output.h"

namespace tavro::app::core {

// session_targets_update: replaces the extra pairs by `pairs` unless they are the same pair codes in the
// same order, and then, while a session runs, sends them to it (ListenerPacks). Under the controls' lock
// throughout, so that a session starting meanwhile gets either the old list at its start or this one.
void session_targets_update(EngineSlot& slot, std::vector<engine::LanguagePair> pairs);

// ask_link_get: the link's state, with its last use stamped with clock.now(); AskLinkClosed (nothing
// stamped) when no host answers questions.
AskLinkState ask_link_get(EngineSlot& slot, base::Clock& clock);

// speaker_voice_name: the name of the voice the rotation gives `speaker`; none without a rotation.
std::optional<std::string> speaker_voice_name(EngineSlot& slot, std::uint32_t speaker);

// next_speaker_voice_name: moves `speaker` on to the next voice and answers its name; none without a
// rotation.
std::optional<std::string> next_speaker_voice_name(EngineSlot& slot, std::uint32_t speaker);

// whisper_counts_read: a copy of the speech queue's four counters; none without a speech queue.
std::optional<speech::SpeechCounts> whisper_counts_read(EngineSlot& slot);

// held_speech_play_aloud: lets the line the speech queue holds back play on the current output device;
// nothing without a speech queue.
void held_speech_play_aloud(EngineSlot& slot);

// kStartLook, kStartWaitMost: how often session_live_when_started looks at a background start under way, and
// for how long at most.
inline constexpr std::chrono::milliseconds kStartLook{20};
inline constexpr std::chrono::seconds kStartWaitMost{30};

// session_live_when_started: session_live once no background start is under way (pending_restarts is 0):
// while one is, it sleeps kStartLook on `clock` and looks again, for at most kStartWaitMost from the first
// look. Blocks: a worker's call, never the user interface thread's.
bool session_live_when_started(EngineSlot& slot, base::Clock& clock);

// session_notes_flag: while a session runs, turns the translation of its notes on or off (NotesTranslation).
void session_notes_flag(EngineSlot& slot, bool on);

}  // namespace tavro::app::core
