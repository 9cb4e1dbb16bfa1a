#include "program/program_feature_states.h"

#include "core/app.h"
#include "setup/level_job.h"

namespace tavro::app::program {

void program_feature_states(core::App& app) {
  core::AppState& state = app.state();
  (void)setup::level_job(state);
}

}  // namespace tavro::app::program
