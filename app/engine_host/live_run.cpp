/*
 * Defines the engine host's thread entry with an empty body, so a call returns at once.
 */
#include "engine_host/live_run.h"

namespace tavro::engine_host {

void engine_host_thread(app::App&, LiveRun) {}

}  // namespace tavro::engine_host
