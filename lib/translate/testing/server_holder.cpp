// Starts a translation model as the program does and holds it until killed, so that a test can kill this
// process and see what it leaves behind.
//
//   server_holder SERVER MODEL             starts the server; prints its pid on stdout once it is ready, then
//                                          waits: the server must die with this process
//   server_holder --in-process MARKER      sends a request to a model in this process that never answers, with
//                                          the marker file at MARKER; prints "inside" once the model runs:
//                                          the marker must outlive this process
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "base/stop_flag.h"
#include "translate/server/server_handle.h"
#include "translate/server/server_protocol.h"
#include "translate/server/server_start.h"

namespace {

using namespace tavro::translate;

class NeverAnswers final : public TranslationModel {
 public:
  [[nodiscard]] Generated generate(std::span<const ChatMessage>, std::int32_t, const PieceCallback&,
                                   const StopTest&) override {
    std::printf("inside\n");
    std::fflush(stdout);
    for (;;) ::pause();
  }
  void abort() override {}
  std::optional<float> speed() const override { return std::nullopt; }
};

int hold_in_process(const char* marker) {
  in_process_runtime().marker_path_set(marker);
  in_process_opener_install(
      [](const EngineConfig&, auto, const auto&) -> Opened { return std::make_unique<NeverAnswers>(); });
  EngineConfig config;
  config.in_process_only = true;
  tavro::base::StopFlag stop{false};
  auto server = server_start(config, stop);
  if (!server) {
    std::fprintf(stderr, "server_holder: %s\n", server.error().display().c_str());
    return 1;
  }
  const std::vector<ChatMessage> chat{{"Hi", ChatRole::User}};
  (void)server_chat(**server, chat, 8);  // never answers: the test kills this process meanwhile
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--in-process") return hold_in_process(argv[2]);
  if (argc != 3) return 2;
  EngineConfig config;
  config.server_path = argv[1];
  config.model_path = argv[2];
  config.context_size = 512;
  tavro::base::StopFlag stop{false};
  auto server = server_child_start(config, stop);
  if (!server) {
    std::fprintf(stderr, "server_holder: %s\n", server.error().display().c_str());
    return 1;
  }
  std::printf("%d\n", (*server)->child->pid());
  std::fflush(stdout);
  for (;;) ::pause();
}
