// The "phones" event that the caption window's phones card follows, and the steps the program takes around
// a phones server's stop: the event saying it is off, the extra translation pairs given back, and the live
// session's input restored.
//
//   phones_emit(app, session, true, phones_roster(*server));   // {"max":8,"on":true,"phones":[...],"session":3}
//   phones_stop(app);                                          // the stop of all sharing and of the phones card
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// The most phones the card counts (the room's kRoomPhonesMost).
inline constexpr std::uint32_t kPhonesMax = 8;

// phones_emit: sends "phones" {"max", "on", "phones", "session"} to every window; a failed send is dropped.
void phones_emit(core::App& app, std::uint64_t session, bool on, const nlohmann::json& phones);

// phones_engine_refresh: after a phones server started or stopped (its start, its stop and the stop of all
// sharing call this one step): the auto-listen watcher starts afresh
// (none runs while a phones server does), and a live session outside preview mode is restarted for the
// settings in force, so that it takes or gives up the phones' audio.
void phones_engine_refresh(core::App& app);

// phones_stop: stops the phones server; when one ran, the session's extra translation pairs are
// emptied, "phones" says it is off (the session counter's current value, no phones) and the engine's input is
// restored. Whether one ran.
bool phones_stop(core::App& app);

}  // namespace tavro::app::sharing
