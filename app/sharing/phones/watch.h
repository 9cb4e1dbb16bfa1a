// The phones server's watch loop, one per running server on its own thread: every kPhonesWatchPeriod it drops
// the phones gone silent, advances the floor (whose front turn feeds the phones' audio to the engine) and
// reports the phone list whenever the roster or the speaking phone changed.
//
//   spawn({.name = "tavro-phones-watch"}, [=] { phones_watch(*stop, *server, report); });
//
// The report runs on the watch thread with none of the server's locks held. Locks: the room's, let go, then
// the floor's; the list is built (room, then floor: phones_roster) after both were let go.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "net/serve_stop.h"

namespace tavro::app::sharing {

struct PhonesServer;

inline constexpr base::Duration kPhonesWatchPeriod = std::chrono::milliseconds(40);

// PhonesWatchReport: told the phone list (phones_roster) on the watch thread; what it needs of the program
// it carries itself.
using PhonesWatchReport = std::function<void(const nlohmann::json& phones)>;

// PhonesWatchMark: what the last report saw; nothing before the first.
struct PhonesWatchMark {
  std::optional<std::uint64_t> revision;
  std::optional<std::uint32_t> speaking;  // the phone heard then, none when nobody was
};

// phones_watch_cycle: one cycle at the server clock's now: the phones last seen kRoomPhoneSilence or longer ago
// leave the room and the floor (the roster revision goes up when any did), the floor is ticked into the
// server's hub, and unless `stop` is raised by then, `report` is told the phone list when the revision or the
// speaking phone differs from `mark`'s (always the first time), which then remembers them.
void phones_watch_cycle(PhonesServer& server, PhonesWatchMark& mark, const net::ServeStop& stop,
                        const PhonesWatchReport& report);

// phones_watch: phones_watch_cycle every kPhonesWatchPeriod on the server's clock until `stop` is raised (looked
// at before each cycle; the pause between two ends at once when it is).
void phones_watch(net::ServeStop& stop, PhonesServer& server, const PhonesWatchReport& report);

}  // namespace tavro::app::sharing
