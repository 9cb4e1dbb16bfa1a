#include "engine_host/listening/live_run.h"

#include <utility>

#include "engine_host/listening/host_services.h"
#include "engine_host/listening/host_thread.h"

namespace tavro::app::engine_host {

void engine_host_thread(app::core::App& app, LiveRun run) {
  const HostServices services = program_host_services(app);
  engine_host_run(app, std::move(run), services);
}

}  // namespace tavro::app::engine_host
