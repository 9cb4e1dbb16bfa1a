#include "core/state/host_run.h"

#include <exception>
#include <string>
#include <utility>

#include "base/log.h"
#include "base/panic.h"

namespace tavro::app::core {

HostFlags host_flags_new() {
  return {.stop = engine::make_flag(false),
          .ending = engine::make_flag(false),
          .lingering = engine::make_flag(false),
          .release = engine::make_flag(false)};
}

void engine_host_entry(HostEntry entry) {
  const std::shared_ptr<Gate> gate = entry.gate;
  const engine::SharedFlag returned = entry.returned;
  {
    HostEntry own = std::move(entry);
    if (own.previous) own.previous->join();
    if (own.previous_gate) gate_wait(*own.previous_gate);
    if (!engine::flag_is_set(own.start.flags.stop)) {
      try {
        HostBody body = std::move(own.body);
        body(std::move(own.start));
      } catch (const std::exception& e) {
        base::panic_note("engine host");
        base::log_line("engine host", std::string("internal error: ") + e.what());
      } catch (...) {
        base::panic_note("engine host");
        base::log_line("engine host", "internal error: an unknown exception");
      }
    }
  }
  engine::raise_flag(returned);
  if (gate) gate_open(*gate);
}

Result<HostThread> host_thread_spawn(HostEntry entry) {
  HostThread host;
  host.returned_ = engine::make_flag(false);
  entry.returned = host.returned_;
  auto shared_entry = std::make_shared<HostEntry>(std::move(entry));
  auto thread =
      base::spawn_thread({.name = "tavro-host"}, [shared_entry] { engine_host_entry(std::move(*shared_entry)); });
  if (!thread) return std::unexpected(thread.error());
  host.thread_ = std::move(*thread);
  return host;
}

}  // namespace tavro::app::core
