// ConnectionThreads: the threads that serve a sharing server's connections, owned by the server's slot so that the
// program's exit ends them instead of leaving them to run past it (a thread still inside OpenSSL's handshake as
// the program's static tables go crashes the exit). A server's stop leaves them to end by themselves. Each thread is
// kept beside a second descriptor of its socket: close() refuses later connections, shuts every open socket down,
// which makes whatever read, write or handshake blocks on it fail at once, and joins every thread. Threads whose
// bodies returned are joined as the next connection starts, so the list holds only the connections still served.
//
//   server->connections = connections_of(app.state().phones.connections);   // the server's start
//   auto started = server->connections->start(spawn, {.name = "tavro-phones-connection"}, std::move(socket),
//                                              [=](base::UniqueFd socket) { handler(std::move(socket), ...); });
//   connections_close(app.state().phones.connections);                     // the exit, once the server stopped
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/child.h"
#include "base/job_threads.h"
#include "base/thread.h"
#include "core/state/guarded.h"

namespace tavro::app::sharing {

class ConnectionThreads {
 public:
  using Body = std::function<void(base::UniqueFd socket)>;

  ConnectionThreads() = default;
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;
  ~ConnectionThreads() { close(); }

  // start: runs `body` with `socket` on a thread that `spawn` starts with `options`. Fails with what `spawn`
  // fails with, or with Unavailable base::kJobsClosing after close(); the body has not run then, and the socket
  // is closed as it goes.
  [[nodiscard]] Result<void> start(const base::JobThreads::Spawn& spawn, base::ThreadOptions options,
                                   base::UniqueFd socket, Body body);
  // close: refuses later starts, shuts down every socket still served and joins every thread. Again later:
  // nothing.
  void close();
  // running: the connections whose bodies have not returned yet.
  std::size_t running();

 private:
  // forget: the connection `id` was served: its second descriptor closes.
  void forget(std::uint64_t id);

  std::mutex mutex_;
  std::map<std::uint64_t, base::UniqueFd> open_;  // under mutex_: a second descriptor of each served socket
  std::uint64_t next_ = 0;                        // under mutex_
  bool closing_ = false;                          // under mutex_
  base::JobThreads threads_;                      // last: joined before the descriptors go
};

// connections_of: the slot's owner `held`, made on first use.
std::shared_ptr<ConnectionThreads> connections_of(core::Guarded<std::shared_ptr<ConnectionThreads>>& held);

// connections_close: the exit's end of the slot's connections (ConnectionThreads::close); later starts are refused.
void connections_close(core::Guarded<std::shared_ptr<ConnectionThreads>>& held);

}  // namespace tavro::app::sharing
