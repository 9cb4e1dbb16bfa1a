/*
 * Pins down what server_command puts on the command line, in the environment and on the standard
 * streams, and the form of the keys server_key makes. No server is started: the tests compare the
 * returned options as plain data, so the paths need not exist.
 */
#include "translate/server/server_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using ::testing::ElementsAreArray;

// Compares the arguments in order, with and without the optional ones. A changed flag, value or
// position in server_command has to be repeated here.
TEST(ServerCommand, FixedCommandLine) {
  EngineConfig config;
  config.server_path = "/opt/llama/llama-server";
  config.model_path = "/models/m.gguf";
  // The three numbers differ from each other, so values swapped between flags would fail the
  // comparison.
  config.gpu_layers = 12;
  config.threads = 6;
  config.context_size = 4096;
  // The part that neither the device nor the adapter changes, shared by both expectations below.
  const std::vector<std::string> tail = {"-ngl",
                                         "12",
                                         "-t",
                                         "6",
                                         "-c",
                                         "4096",
                                         "--reasoning-budget",
                                         "0",
                                         "--cache-ram",
                                         "256",
                                         "--ctx-checkpoints",
                                         "4",
                                         "--host",
                                         "127.0.0.1",
                                         "--port",
                                         "0"};

  // With no device and no adapter the list begins at "-m"; neither optional flag may appear, not
  // even with an empty value.
  base::ChildOptions plain = server_command(config, std::nullopt, "k");
  EXPECT_EQ(plain.program, "/opt/llama/llama-server");
  std::vector<std::string> expected = {"-m", "/models/m.gguf"};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_THAT(plain.args, ElementsAreArray(expected));

  // The same config with both options set: the device pair goes before the model and the adapter
  // pair right after it.
  config.adapter_path = "/models/lora.gguf";
  base::ChildOptions full = server_command(config, std::string("Vulkan1"), "k");
  expected = {"--device", "Vulkan1", "-m", "/models/m.gguf", "--lora", "/models/lora.gguf"};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_THAT(full.args, ElementsAreArray(expected));
}

TEST(ServerCommand, TheKeyGoesOnlyThroughTheEnvironmentBesideTheSleepingThreads) {
  EngineConfig config;
  config.server_path = "/opt/llama/llama-server";
  base::ChildOptions options = server_command(config, std::nullopt, "0123abcd");
  // The whole map is compared, so an extra variable fails as well as a missing one. nullopt stands
  // for a variable to be removed from the child's environment, which differs from leaving it out
  // of the map.
  const std::map<std::string, std::optional<std::string>> env = {{"LLAMA_API_KEY", "0123abcd"},
                                                                 {"LLAMA_ARG_API_KEY_FILE", std::nullopt},
                                                                 {"GGML_VK_VISIBLE_DEVICES", std::nullopt},
                                                                 {"OMP_WAIT_POLICY", "passive"}};
  EXPECT_EQ(options.env, env);
  // Searches inside each argument, so a key embedded in a longer one, such as "--flag=0123abcd",
  // is caught too.
  for (const std::string& arg : options.args) EXPECT_EQ(arg.find("0123abcd"), std::string::npos);
  EXPECT_EQ(options.stdin_mode, base::Stdio::Null);
  EXPECT_EQ(options.stdout_mode, base::Stdio::Null);
  EXPECT_EQ(options.stderr_mode, base::Stdio::Pipe);
}

TEST(ServerCommand, EveryStartHasAFreshKey) {
  auto a = server_key();
  auto b = server_key();
  // Stops the test here on failure, because the lines below dereference both results.
  ASSERT_TRUE(a && b);
  // 16 random bytes at two hex digits each give 32 characters.
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two equal 128-bit random values are too unlikely to make this test flaky.
  EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace tavro::translate
