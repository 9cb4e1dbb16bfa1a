// Keeping subtitles: a SubtitleKeeper gathers the finished caption lines of a session with the spans they were
// heard in; while keeping is on, every kept line writes the session's three subtitle files
// ("viewing/subtitles/subtitle_files.h": the SRT and WebVTT files at their end only). The operations on one keeper come
// first; the App's keeper (AppState's `subtitles`, fed by its event and meeting followers) has its own below.
//
//   subtitles_start_at(keeper, 1700000000000);
//   subtitles_add(keeper, {{"kind", "heard"}, {"id", 3}, {"from", 1.0}, {"to", 2.5}}, true, false, now_ms);
//   subtitles_add(keeper, line_payload, /*viewing=*/true, /*mask=*/false, now_ms);       // kept, not written
//   if (auto failed = subtitles_switch(keeper, folder, true, false, now_ms)) ...        // the files appear
//
// Every operation holds the keeper's lock for its whole run, the writes included, so the three files always
// come from one state; nothing is emitted under it. Payloads of any shape are taken: a malformed one is
// passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/records/event_followers.h"
#include "core/records/guarded.h"
#include "core/records/meeting_followers.h"
#include "settings/followers.h"
#include "viewing/subtitles/subtitle_keeper.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::viewing {

// kKeptCuesMost, kHeardSpansMost: the most cues and pending spans one keeper holds; past them the smallest id
// goes.
inline constexpr std::size_t kKeptCuesMost = 20'000;
inline constexpr std::size_t kHeardSpansMost = 20'000;
// kSubtitlesPrefix: the kept files' names: the prefix and the decimal start in ms.
inline constexpr std::string_view kSubtitlesPrefix = "tavro-subtitles-";
// kKeepingEvent: the event of the keeping status.
inline constexpr std::string_view kKeepingEvent = "subtitles-keeping";

using Keeper = core::Guarded<SubtitleKeeper>;

// subtitles_start_at: the current session started at `start_ms`: the files kept from now are named by it.
void subtitles_start_at(Keeper& keeper, std::uint64_t start_ms);

// subtitles_length_set: the captioned media file is `seconds` long: no cue of the files ends past it.
void subtitles_length_set(Keeper& keeper, double seconds);

// subtitles_switch: off: keeping stops (the error goes; the cues, the original choice and the start stay). On:
// the base is "<folder>/tavro-subtitles-<ms>", ms being the session's start or else `now_ms`, kept when
// keeping is on already; `original` is taken and every cue so far is written at once. A failed write turns
// keeping off again and is the answer (e.g. "disk-full").
std::optional<std::string> subtitles_switch(Keeper& keeper, const std::filesystem::path& folder, bool on, bool original,
                                            std::uint64_t now_ms);

// subtitles_add: while `viewing`, takes one page payload of the session: a "heard" span waits for its line; a
// "line" with a span (its cue's own when it came before: a retranslation keeps its times) and some text
// becomes the cue of its id, and the files are written when keeping is on. `mask` is the keeper's from now.
// Answers the failure text of that write (keeping stays on, the next line tries again).
std::optional<std::string> subtitles_add(Keeper& keeper, const nlohmann::json& payload, bool viewing, bool mask,
                                         std::uint64_t now_ms);

// keeping_status: {"cues": count, "error": text or null, "on": bool, "original": bool ("on" and "original")}.
nlohmann::json keeping_status(const Keeper& keeper);

// subtitles_reset: the keeper as fresh (its start too); whether keeping was on.
bool subtitles_reset(Keeper& keeper);

// --- the App's keeper ---

// LiveSubtitles: the kept subtitles of the live captions, fed by the engine host's followers.
struct LiveSubtitles : Keeper {};
// live_subtitles: this App's keeper (one of AppState::features).
LiveSubtitles& live_subtitles(const core::App& app);

// subtitles_keep_line: subtitles_add with the profile's "viewing" and the setting mask_personal in force;
// a failed write is announced.
void subtitles_keep_line(core::App& app, const nlohmann::json& payload);
// subtitles_follower: the meeting's follower of the kept subtitles: subtitles_keep_line of every payload as
// the pages get it, and of the lines' timings (the "heard" passes). Scripted meetings too.
core::EventFollower subtitles_follower(core::App& app);

// subtitles_keeping_emit: the keeper starts afresh; when keeping was on, the pages hear it is off.
void subtitles_keeping_emit(core::App& app);

// subtitles_keeping_announce: "subtitles-keeping" with the keeping status to every window (a failed send is
// passed over).
void subtitles_keeping_announce(core::App& app);

// subtitles_keeping_settings_follower: a profile change starts the keeper afresh (subtitles_keeping_emit).
settings::SettingsFollower subtitles_keeping_settings_follower(core::App& app);

// subtitles_meeting_follower: a running session names the kept files by the meeting's start
// (subtitles_start_at); when a session ends the keeper starts afresh (subtitles_keeping_emit).
core::MeetingFollower subtitles_meeting_follower(core::App& app);

}  // namespace tavro::app::viewing
