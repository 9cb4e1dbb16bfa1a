// The program's engine services: a session of either pipeline the settings can ask for has its worker.
#include "engine_host/listening/host_services.h"

#include <gtest/gtest.h>

namespace tavro::app::engine_host {
namespace {

TEST(ProgramEngineServices, HaveTheWorkerOfEitherPipelineAndTheAlwaysNeededParts) {
  const engine::EngineServices services = program_engine_services(SessionStart{});
  EXPECT_TRUE(services.session_loop);
  EXPECT_TRUE(services.translation);
  EXPECT_TRUE(services.translation_worker) << "sessions that translate";
  EXPECT_TRUE(services.caption_worker) << "sessions with translation off";
  EXPECT_TRUE(services.speakers);
}

}  // namespace
}  // namespace tavro::app::engine_host
