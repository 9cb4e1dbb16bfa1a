// sharing_steps: the core's steps over the App that reach its SharingHooks, kept apart from the record so that
// the record sits below the App that holds it.
#pragma once

#include "core/sharing_hooks.h"

namespace tavro::app::core {

class App;

// The core's steps that reach the hooks of the App (AppParts::sharing), each nothing (or false) when its hook
// is empty or set-up has not registered AppState yet.
void nearby_stop(App& app);
void phones_server_stop(App& app);
void sharing_stop(App& app);
void set_confirmation_input(App& app, bool closed);
void phones_room_apply(App& app, nlohmann::json& payload, bool mask);
void nearby_room_apply(App& app, const nlohmann::json& payload);
void confirmation_retranslating(App& app, std::uint64_t id);
bool phones_running(App& app);
bool nearby_running(App& app);
void disconnect_computer(App& app);
void connection_meeting_end(App& app);
void trusted_renewal_start(App& app);

// phones_room_follower: the meeting's follower of the phones server's room (phones_room_apply, with the
// settings' masking); it may name the phone that was speaking in the payload's "device", which every later
// follower and the pages then see. Scripted meetings too.
EventFollower phones_room_follower(App& app);
// nearby_room_follower: the meeting's follower of the nearby share's room (nearby_room_apply), which gets what
// the others may see (EventPass::shown). Scripted meetings too.
EventFollower nearby_room_follower(App& app);

}  // namespace tavro::app::core
