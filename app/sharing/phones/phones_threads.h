// The bodies of a running phones server's two threads, as phones_start starts them: the listener
// ("tavro-phones") and the upkeep ("tavro-phones-watch"). Each holds its share of the server's stop flag and
// record until its loop returns, so the last thread to end frees them.
//
//   spawn({.name = "tavro-phones"},
//         [=]() mutable { phones_server_thread(std::move(*socket), stop, server, handler, spawn); });
#pragma once

#include <memory>

#include "base/child.h"
#include "net/serve_stop.h"
#include "sharing/phones/phones_serve.h"
#include "sharing/phones/phones_server.h"
#include "sharing/phones/watch.h"

namespace tavro::app::sharing {

// phones_server_thread: phones_serve on `listener` until `stop` is raised; the listening socket is closed
// when the loop returns, then the stop flag and the record are let go.
void phones_server_thread(base::UniqueFd listener, std::shared_ptr<net::ServeStop> stop,
                          std::shared_ptr<PhonesServer> server, PhonesConnection handler, ThreadStart spawn);

// phones_upkeep_thread: the watch loop (phones_watch) with `report` until `stop` is raised, then the stop
// flag, the record and the report (which holds the program) are let go.
void phones_upkeep_thread(std::shared_ptr<net::ServeStop> stop, std::shared_ptr<PhonesServer> server,
                          PhonesWatchReport report);

}  // namespace tavro::app::sharing
