#include "assist/assist_session.h"

#include "core/app.h"
#include "engine_host/listening/host_services.h"

namespace tavro::app::assist {

engine_host::SessionStarter assist_session_starter(core::App& app) {
  return engine_host::live_session_starter([sound = app.app_sound()](const engine_host::SessionStart& start) {
    return engine_host::program_engine_services(start, sound);
  });
}

}  // namespace tavro::app::assist
