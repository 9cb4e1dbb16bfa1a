// Starts a translation server as the program does and holds it until killed, so that a test can kill this
// process and see that the server goes with it.
//
//   server_holder SERVER MODEL    prints the server's pid on stdout once it is ready, then waits
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "translate/server_handle.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  tavro::translate::EngineConfig config;
  config.server_path = argv[1];
  config.model_path = argv[2];
  config.context_size = 512;
  std::atomic<std::uint8_t> stop{0};
  auto server = tavro::translate::server_child_start(config, stop);
  if (!server) {
    std::fprintf(stderr, "server_holder: %s\n", server.error().display().c_str());
    return 1;
  }
  std::printf("%d\n", (*server)->child->pid());
  std::fflush(stdout);
  for (;;) ::pause();
}
