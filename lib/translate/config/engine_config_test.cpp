#include "translate/config/engine_config.h"

#include <functional>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;

EngineConfig base_config() {
  EngineConfig config;
  config.server_path = "/opt/llama/llama-server";
  config.model_path = "/models/translate.gguf";
  return config;
}

MemoryModel in_memory(const char* name, std::vector<std::uint8_t> bytes) {
  return {name, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

TEST(EngineConfig, DefaultsAreTheApplicationDefaults) {
  const EngineConfig config;
  EXPECT_EQ(config.start_timeout, 120s);
  EXPECT_EQ(config.request_timeout, 20s);
  EXPECT_EQ(config.first_request_timeout, 180s);
  EXPECT_EQ(config.gpu_layers, 99u);
  EXPECT_EQ(config.threads, 4u);
  EXPECT_EQ(config.context_size, 8192u);
  EXPECT_FALSE(config.device_name || config.memory_model || config.adapter_path);
  EXPECT_FALSE(config.in_process_wanted || config.in_process_only);
}

TEST(EngineConfig, WhenTwoConfigurationsAreOneEngine) {
  struct Case {
    const char* what;
    std::function<void(EngineConfig&)> change;
    bool same;
  };
  const Case cases[] = {
      {"nothing changed", [](EngineConfig&) {}, true},
      // An updated model that keeps its name must not reuse the engine of the old one.
      {"memory model bytes differ, same name",
       [](EngineConfig& c) {
         c.memory_model = in_memory("tavro", {1, 9});
       },
       false},
      {"the same bytes in another buffer",
       [](EngineConfig& c) {
         c.memory_model = in_memory("tavro", {1, 2});
       },
       true},
      {"memory model without bytes on one side", [](EngineConfig& c) { c.memory_model->bytes = nullptr; }, false},
      {"a repeated separator", [](EngineConfig& c) { c.model_path = "/models//translate.gguf"; }, true},
      {"first request time-out", [](EngineConfig& c) { c.first_request_timeout = 181s; }, false},
      {"start time-out by a nanosecond", [](EngineConfig& c) { c.start_timeout += 1ns; }, false},
      {"request time-out", [](EngineConfig& c) { c.request_timeout = 10s; }, false},
      {"memory model name",
       [](EngineConfig& c) {
         c.memory_model = in_memory("other", {1, 2});
       },
       false},
      {"memory model only on one side", [](EngineConfig& c) { c.memory_model.reset(); }, false},
      {"device name", [](EngineConfig& c) { c.device_name = "Vulkan1"; }, false},
      {"device only on one side", [](EngineConfig& c) { c.device_name.reset(); }, false},
      {"adapter path", [](EngineConfig& c) { c.adapter_path = "/models/other.gguf"; }, false},
      {"adapter only on one side", [](EngineConfig& c) { c.adapter_path.reset(); }, false},
      {"server path", [](EngineConfig& c) { c.server_path = "/opt/llama2/llama-server"; }, false},
      // On Linux a backslash is part of a file name: these are two different files.
      {"backslashes", [](EngineConfig& c) { c.model_path = "\\models\\translate.gguf"; }, false},
      {"gpu layers", [](EngineConfig& c) { c.gpu_layers = 0; }, false},
      {"threads", [](EngineConfig& c) { c.threads = 8; }, false},
      {"context size", [](EngineConfig& c) { c.context_size = 4096; }, false},
      {"in process wanted", [](EngineConfig& c) { c.in_process_wanted = true; }, false},
      {"in process only", [](EngineConfig& c) { c.in_process_only = true; }, false},
  };
  for (const Case& c : cases) {
    EngineConfig a = base_config();
    a.memory_model = in_memory("tavro", {1, 2});
    a.device_name = "Vulkan0";
    a.adapter_path = "/models/adapter.gguf";
    EngineConfig b = a;
    c.change(b);
    EXPECT_EQ(engine_config_eq(a, b), c.same) << c.what;
    EXPECT_EQ(engine_config_eq(b, a), c.same) << c.what;
  }
}

}  // namespace
}  // namespace tavro::translate
