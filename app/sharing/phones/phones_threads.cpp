#include "sharing/phones/phones_threads.h"

#include <utility>

namespace tavro::app::sharing {

void phones_server_thread(base::UniqueFd listener, std::shared_ptr<net::ServeStop> stop,
                          std::shared_ptr<PhonesServer> server, PhonesConnection handler, ThreadStart spawn) {
  // phones_serve takes the socket over and closes it as its loop returns, before anything else is let go.
  phones_serve(std::move(listener), stop, server, handler, spawn);
  server.reset();
  stop.reset();
}

void phones_upkeep_thread(std::shared_ptr<net::ServeStop> stop, std::shared_ptr<PhonesServer> server,
                          PhonesWatchReport report) {
  phones_watch(*stop, *server, report);
  report = nullptr;
  server.reset();
  stop.reset();
}

}  // namespace tavro::app::sharing
