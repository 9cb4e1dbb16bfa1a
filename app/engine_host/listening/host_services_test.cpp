// The program's engine services: a session of either pipeline the settings can ask for has its worker.
#include "engine_host/listening/host_services.h"

#include <gtest/gtest.h>

#include "engine/listen/live_session_loop.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/loop_links.h"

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

// A session whose recognizer the warm-up share lends still loads its translation model for the worker: here
// the model is missing, so the load fails instead of the session listening without a translator.
TEST(ProgramEngineServices, ARecognizerLentByTheWarmUpShareStillHasTheTranslationModelLoaded) {
  const engine::EngineServices services = program_engine_services(SessionStart{});
  auto* loop = dynamic_cast<engine::LiveSessionLoop*>(services.session_loop.get());
  ASSERT_NE(loop, nullptr);
  engine::SessionConfig config;
  config.pack = {.source = "en", .target = "ko"};
  config.translation.model_path = "/nonexistent/translate.gguf";
  auto ends = engine::testing::loop_links();
  std::optional<engine::WarmLoan> loan =
      engine::WarmLoan{.recognizer = std::make_unique<engine::testing::FakeRecognizer>("Prepared", nullptr)};
  const auto models = loop->models_load(config, ends.links, loan);
  ASSERT_FALSE(models.has_value());
  EXPECT_NE(models.error().message, "stopped");
  EXPECT_TRUE(loan && loan->recognizer) << "the lent recognizer stays in the loan, to go back to the share";
}

}  // namespace
}  // namespace tavro::app::engine_host
