// The meeting share's captions answer: what a screen that polls "captions" gets. A page behind the room gets
// the room's lines, draft and revision; a page that names the current revision gets the revision alone; both
// get whether translation runs on a translation server and the captions' look, which the page follows live.
//
//   net::HttpReply reply = captions_answer(server, shown_revision, server->server_translation->load(), look);
//
// Any thread (a connection's). The answer never waits for new captions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "net/reply.h"
#include "settings/caption_style.h"
#include "sharing/nearby/nearby_server.h"

namespace tavro::app::sharing {

// captions_answer: "200 OK" with the answer as compact JSON, members in byte order of their names: "draft"
// (null or {"id", "lang", "text"}) and "lines" (oldest first) unless `shown` is the room's revision, then
// "look", "rev" and "server". The room's lock is held from the comparison to the written text, so lines,
// draft and revision come from one state of the room. `shown` is none for a page that shows no revision.
net::HttpReply captions_answer(const NearbyServer& server, std::optional<std::uint64_t> shown, bool server_translation,
                               const settings::CaptionStyle& look);

// look_value: the look's four words as {"contrast", "font", "spacing", "theme"}.
nlohmann::json look_value(const settings::CaptionStyle& look);

}  // namespace tavro::app::sharing
