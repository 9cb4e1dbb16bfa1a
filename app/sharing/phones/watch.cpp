#include "sharing/phones/watch.h"

#include <vector>

#include "sharing/phones/phones_server.h"
#include "sharing/phones/phones_state.h"

namespace tavro::app::sharing {

void phones_watch_cycle(PhonesServer& server, PhonesWatchMark& mark, const net::ServeStop& stop,
                        const PhonesWatchReport& report) {
  const base::SteadyTime now = server.clock->now();
  const std::vector<std::uint32_t> silent =
      server.room.with([&](PhonesRoom& room) noexcept { return room_prune(room, now); });
  const std::optional<std::uint32_t> speaking = server.floor.with([&](PhonesFloor& floor) noexcept {
    for (const std::uint32_t number : silent) floor_drop_phone(floor, number);
    if (server.hub) floor_tick(floor, now, *server.hub);
    return floor_speaking_phone(floor);
  });
  if (!silent.empty()) server.roster_revision.fetch_add(1);
  const std::uint64_t revision = server.roster_revision.load();
  if (mark.revision == revision && mark.speaking == speaking) return;
  if (stop.raised()) return;
  const nlohmann::json phones = phones_roster(server);
  if (report) report(phones);
  mark = {.revision = revision, .speaking = speaking};
}

void phones_watch(net::ServeStop& stop, PhonesServer& server, const PhonesWatchReport& report) {
  PhonesWatchMark mark;
  while (!stop.raised()) {
    phones_watch_cycle(server, mark, stop, report);
    stop.sleep(*server.clock, kPhonesWatchPeriod);
  }
}

}  // namespace tavro::app::sharing
