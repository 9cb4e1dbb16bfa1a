/*
 * Checks the parts of loading that are plain calculation, so no model or GPU is needed: how an
 * engine configuration becomes load options, and when the two GPU room checks refuse. The values
 * sit on the limits, where a wrong cast or comparison would show.
 */
#include "llama/model_load.h"

#include <gtest/gtest.h>

namespace tavro::llama {
namespace {

TEST(ModelLoad, OptionsFromTheEngineConfiguration) {
  translate::EngineConfig config;
  config.server_path = "/opt/llama/llama-server";
  config.model_path = "/models/m.gguf";
  config.gpu_layers = 4000000000u;
  config.threads = 0;
  config.context_size = 4096;
  config.in_process_only = true;
  LoadOptions options = load_options_from(config);
  EXPECT_EQ(options.folder, std::filesystem::path("/opt/llama"));
  EXPECT_EQ(options.model_path, "/models/m.gguf");
  EXPECT_EQ(options.gpu_layers, 2147483647);
  EXPECT_EQ(options.threads, 4);
  EXPECT_EQ(options.context_length, 4096u);
  EXPECT_TRUE(options.quiet);
  EXPECT_FALSE(options.room_check);

  // With no folder in the server path, the options leave the folder unset.
  config.server_path = "llama-server";
  config.threads = 3000000000u;  // negative as a signed count
  config.in_process_only = false;
  options = load_options_from(config);
  EXPECT_FALSE(options.folder.has_value());
  EXPECT_EQ(options.threads, 4);
  EXPECT_TRUE(options.room_check);
  config.threads = 6;
  EXPECT_EQ(load_options_from(config).threads, 6);
}

TEST(ModelLoad, GpuRoomChecks) {
  // Needed: two thirds of the size (integer division first) plus 600 MB.
  EXPECT_EQ(gpu_room_before_load(3'000'000'000, 2'599'999'999, 8'000'000'000),
            "no room on the GPU: 2599 MB free, 2600 MB needed");
  // One byte more than the refused case above: exactly the needed amount is enough.
  EXPECT_EQ(gpu_room_before_load(3'000'000'000, 2'600'000'000, 8'000'000'000), std::nullopt);
  EXPECT_EQ(gpu_room_before_load(3'000'000'000, 0, 0), std::nullopt);  // nothing known about the GPU
  // Megabytes are rounded down, so 255,999,999 bytes read as 255.
  EXPECT_EQ(gpu_room_after_load(255'999'999, 8'000'000'000),
            "no room left on the GPU after loading: 255 MB free, 256 MB kept free");
  EXPECT_EQ(gpu_room_after_load(256'000'000, 8'000'000'000), std::nullopt);
  // No free memory is not a refusal when the total is 0, the mark of an unknown GPU.
  EXPECT_EQ(gpu_room_after_load(0, 0), std::nullopt);
}

}  // namespace
}  // namespace tavro::llama
