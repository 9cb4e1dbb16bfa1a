#include "sharing/phones/phones_server.h"

namespace tavro::app::sharing {
namespace {

std::atomic<std::uint64_t> session_counter{0};
std::atomic<std::uint64_t> generation_counter{0};

}  // namespace

std::uint64_t phones_session_next() { return session_counter.fetch_add(1) + 1; }
std::uint64_t phones_session_current() { return session_counter.load(); }
std::uint64_t phones_generation_next() { return generation_counter.fetch_add(1) + 1; }

bool phones_server_stop(core::PhonesSlot& slot) {
  // Emptied first: every later call with the old session answers none or false.
  std::shared_ptr<PhonesRunning> running = slot.running.take();
  if (!running) return false;
  PhonesServer& server = *running->server;
  server.open.store(false);
  if (running->stop) running->stop->raise();
  // Waiting polls answer now: the joins below may take a poll's length.
  server.events.clear();
  for (base::Thread& thread : running->threads) thread.join();
  // Only now, with no thread of this server left but its connections (which find it closed), are its
  // records reset.
  server.floor.replace(server_tables_new());
  server.room.replace(room_new(running->languages));
  if (server.hub) engine::shared_buffers_reset(*server.hub);
  return true;
}

}  // namespace tavro::app::sharing
