#include "sharing/phones/phones_server.h"

#include "sharing/common/server_slot.h"

namespace tavro::app::sharing {
namespace {

std::atomic<std::uint64_t> session_counter{0};
std::atomic<std::uint64_t> generation_counter{0};

}  // namespace

std::uint64_t phones_session_next() { return session_counter.fetch_add(1) + 1; }
std::uint64_t phones_session_current() { return session_counter.load(); }
std::uint64_t phones_generation_next() { return generation_counter.fetch_add(1) + 1; }

namespace {

// stopped: the server closes and its threads end (the listener too unless it winds down, `listener_kept`);
// then, with no thread of it left but its connections and that listener (which find it closed), its records
// are reset.
void stopped(PhonesRunning& running, bool listener_kept) {
  PhonesServer& server = *running.server;
  server.open.store(false);
  if (running.stop) {
    if (listener_kept) running.stop->wind_down(server.clock->now() + net::kEndNotice);
    else running.stop->raise();
  }
  // Waiting polls answer now: the joins below may take a poll's length.
  server.events.clear();
  for (std::size_t at = listener_kept ? 1 : 0; at < running.threads.size(); ++at) running.threads[at].join();
  server.floor.replace(server_tables_new());
  server.room.replace(room_new(running.languages));
  if (server.hub) engine::shared_buffers_reset(*server.hub);
}

}  // namespace

// The slot is emptied first: every later call with the old session answers none or false.
bool phones_server_stop(PhonesSlot& slot) { return server_stop(slot, phones_server_stop_running); }

void phones_server_stop_running(PhonesRunning& running) { stopped(running, false); }

bool phones_server_end(PhonesSlot& slot) {
  return server_end(slot, [](PhonesRunning& running) { stopped(running, running.stop && !running.threads.empty()); });
}

}  // namespace tavro::app::sharing
