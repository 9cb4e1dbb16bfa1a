#include "engine_host/host_services.h"

#include <memory>

#include "core/app.h"
#ifdef TAVRO_TEST_SEAMS
#include "engine_host/scripted/scripted_session.h"
#endif

namespace tavro::engine_host {

engine::EngineServices program_engine_services(const SessionStart&) {
  engine::EngineServices services;
  return services;
}

HostServices program_host_services(app::App& app) {
  HostServices services{.start = live_session_starter(program_engine_services),
                        .followers = std::make_shared<NoFollowers>(),
                        .ocr = std::make_shared<NoScreenOcr>()};
#ifdef TAVRO_TEST_SEAMS
  if (auto script = test_session_path(app.env())) {
    services.start = scripted_session_starter(*script, app.emitter(), app.clock());
  }
#else
  (void)app;
#endif
  return services;
}

}  // namespace tavro::engine_host
