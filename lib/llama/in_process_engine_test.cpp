// The translation library's shared engine over this library's opener, with the tiny test model.
#include <gtest/gtest.h>

#include "base/stop_flag.h"
#include "base/testing/temp_folder.h"
#include "llama/in_process.h"
#include "test_paths.h"
#include "translate/requests/model_chat.h"
#include "translate/requests/shared_engine.h"
#include "translate/server/server_start.h"

namespace tavro::llama {
namespace {

using namespace tavro::translate;

TEST(InProcessRealModel, TranslatesThroughTheSharedEngineUntilReleased) {
  base::testing::TempFolder folder;
  const auto marker = folder / "in-app-translation.running";
  InProcessRuntime runtime;
  runtime.opener_install(&in_process_open);
  runtime.marker_path_set(marker);
  TranslationModelList list(
      [&](const EngineConfig& config, const base::StopFlag& stop) { return server_start(config, stop, runtime); });
  EngineConfig config;
  config.server_path = TAVRO_LLAMA_SERVER;
  config.model_path = std::string(TAVRO_LLAMA_FIXTURES) + "/tiny-llama.gguf";
  config.gpu_layers = 0;
  config.threads = 1;  // llama.cpp's own thread pool syncs where the thread sanitizer cannot see it
  config.context_size = 1024;
  config.in_process_only = true;
  base::StopFlag stop{false};
  auto engine = shared_engine_create(config, stop, list);
  ASSERT_TRUE(engine.has_value()) << engine.error().display();
  ASSERT_TRUE(engine->server()->worker);
  EXPECT_EQ(runtime.live_models(), 1);

  const std::vector<ChatMessage> messages{{"Hi", ChatRole::User}, {"Well,", ChatRole::Assistant}};
  auto whole = chat(*engine, messages, 8);
  ASSERT_TRUE(whole.has_value()) << whole.error().display();
  EXPECT_TRUE(whole->text.starts_with("Well,"));
  EXPECT_TRUE(engine->server()->warm.load());
  EXPECT_TRUE(engine_speed(*engine).has_value());

  std::vector<std::string> pieces;
  auto sunk = chat_to_sink(*engine, messages, 8, [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_TRUE(sunk.has_value()) << sunk.error().display();
  EXPECT_EQ(sunk->text, whole->text) << "greedy decoding answers the same";
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces.front(), "Well,");
  EXPECT_FALSE(std::filesystem::exists(marker));

  shared_engine_release(engine->engine());
  EXPECT_EQ(runtime.live_models(), 0);
  EXPECT_EQ(chat(*engine, messages, 8),
            ChatResult(std::unexpected(TranslationError::server("translation in this process was stopped"))));
}

}  // namespace
}  // namespace tavro::llama
