// The server child and its protocol against the real llama-server that tools/setup builds, with the tiny
// model of the llama library's fixtures.
#include <unistd.h>

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/stop_flag.h"
#include "test_paths.h"
#include "translate/server/server_handle.h"
#include "translate/server/server_protocol.h"
#include "translate/testing/server_test_support.h"

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;

EngineConfig tiny_config() {
  EngineConfig config;
  config.server_path = TAVRO_LLAMA_SERVER;
  config.model_path = TAVRO_TINY_LLAMA;
  config.threads = 2;
  config.context_size = 512;
  config.start_timeout = 60s;
  return config;
}

const std::vector<ChatMessage> kServerRealMessages = {{"Translate into Korean.", ChatRole::System},
                                                      {"Good morning", ChatRole::User}};

TEST(RealServer, StartsAnswersAndStops) {
  base::StopFlag stop{false};
  auto started = server_child_start(tiny_config(), stop);
  ASSERT_TRUE(started.has_value()) << started.error().display();
  std::shared_ptr<ServerHandle> server = *started;
  const int pid = server->child->pid();

  EXPECT_TRUE(server->base_address.starts_with("http://127.0.0.1:"));
  EXPECT_EQ(server_backend(*server), ServerBackend::Cpu);  // libggml-cpu.so beside the program
  EXPECT_EQ(server->timeouts(), (RequestTimeouts{60s, 120s, 60s}));
  EXPECT_TRUE(server_state(*server).has_value());
  const HealthReport health = server_health_check(*server);
  EXPECT_EQ(health.kind, HealthReport::Kind::Answering);
  EXPECT_FALSE(health.busy);

  // The tiny model never ends a turn by itself: the token limit ends every answer.
  ChatResult whole = server_chat(*server, kServerRealMessages, 8);
  ASSERT_TRUE(whole.has_value()) << whole.error().display();
  EXPECT_FALSE(whole->text.empty());
  EXPECT_TRUE(whole->cut_by_length);
  EXPECT_TRUE(server->warm.load());
  EXPECT_GT(server->tokens_per_second.load(), 0.0f);

  std::size_t checks = 0;
  StreamResult streamed = server_chat_stream(*server, kServerRealMessages, 8, [&] {
    ++checks;
    return false;
  });
  ASSERT_TRUE(streamed.has_value()) << streamed.error().display();
  ASSERT_TRUE(streamed->has_value());
  EXPECT_FALSE((*streamed)->text.empty());
  EXPECT_TRUE((*streamed)->cut_by_length);
  EXPECT_GT(checks, 2u);  // asked before the request and between the lines

  child_stop(*server->child);
  EXPECT_TRUE(testing::process_gone(pid, 0ms));
  EXPECT_FALSE(server_state(*server).has_value());
}

TEST(RealServer, TheChildEndsWithTheProgram) {
  base::ChildOptions options;
  options.program = TAVRO_SERVER_HOLDER;
  options.args = {TAVRO_LLAMA_SERVER, TAVRO_TINY_LLAMA};
  options.stdout_mode = base::Stdio::Pipe;
  auto holder = base::start_child(options);
  ASSERT_TRUE(holder.has_value());
  base::UniqueFd out = holder->take_stdout();
  std::string line;
  char c = 0;
  while (::read(out.get(), &c, 1) == 1 && c != '\n') line += c;
  const int pid = std::atoi(line.c_str());
  ASSERT_GT(pid, 0) << "the holder printed: " << line;
  ASSERT_FALSE(testing::process_gone(pid, 0ms));
  ASSERT_TRUE(holder->kill().has_value());  // SIGKILL: nothing of the holder's own code runs
  ASSERT_TRUE(holder->wait().has_value());
  EXPECT_TRUE(testing::process_gone(pid));
}

}  // namespace
}  // namespace tavro::translate
