// The join route: a phone enters the meeting with a name (the body) and the language it reads, and gets the
// secret token its later requests carry and its number.
//
//   net::HttpReply joined = phones_join(server, "lang=ko", "Ana", arrived);   // {"number": 3, "token": "…"}
//
// Takes the room's lock alone. The token is never logged.
#pragma once

#include <string_view>

#include "base/clock.h"
#include "net/reply.h"

namespace tavro::app::sharing {

struct PhonesServer;

// The most bytes of a joining phone's name.
inline constexpr std::size_t kJoinNameBytes = 200;

// phones_join: a body longer than kJoinNameBytes or not UTF-8, and a "lang" that is not exactly one of the
// room's two languages, are "400 Bad Request"; a token the system's generator cannot make is "404 Not Found".
// Otherwise room_join with the body as the name, `arrived` as the phone's last-seen time: joined, the roster
// revision goes up and the answer is {"number", "token"}; with kRoomPhonesMost phones heard from lately,
// {"full": true, "max": 8} and nothing changes.
net::HttpReply phones_join(PhonesServer& server, std::string_view query, std::string_view body,
                           base::SteadyTime arrived);

}  // namespace tavro::app::sharing
