// The speech server child process: the NVIDIA NeMo speech server ("nemo-speech", an outside program installed
// in a CPU and a CUDA build beside the model) serving the folder's ".gguf" model on 127.0.0.1, reached over HTTP
// and a realtime websocket by the Nemotron recognizer ("asr/nemotron/nemotron.h").
//
//   auto server = tavro::asr::nemotron_start_server(folder, tavro::runtime::Cpu{});
//   if (!server) return std::unexpected(server.error());   // e.g. "the recognizer's server exited with ..."
//   post_to(server->url() + "/v1/audio/transcriptions", "Bearer " + server->key());
//   // dropping the server kills the child and reaps it
//
// The child is started directly (no shell) with the arguments "serve --asr-model {model} --host 127.0.0.1
// --port {port} --no-ui --gpu {CUDA device, or -1 on the CPU}", in the folder that holds the program, with the
// per-run access key in NEMO_SPEECH_HTTP_API_KEY, no input or output, and its standard error read all the time
// by the thread "tavro-nemotron-stderr", which keeps the last 20 lines (bad UTF-8 repaired, never stopping
// early). It runs in its own process group and dies with this program ("base/child.h").
//
// The port is found by binding 127.0.0.1:0 and letting it go, so another local process could take it before the
// child does. The child counts as ready only while every listener of the port is open in the child itself (seen
// through "platform/tcp_listeners.h") and GET "/ready" answers 200; nothing carries the key before that, and every
// later request first checks that the child still runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "asr/error.h"
#include "base/child.h"
#include "base/clock.h"
#include "base/stderr_tail.h"
#include "base/stop_flag.h"
#include "platform/tcp_listeners.h"
#include "runtime/accelerator.h"

namespace tavro::asr {

inline constexpr const char* kNemotronKeyVariable = "NEMO_SPEECH_HTTP_API_KEY";
inline constexpr std::size_t kNemotronOutputLines = 20;

// NemotronStartOptions: the knobs of a start; the defaults are the product's.
struct NemotronStartOptions {
  std::chrono::nanoseconds ready_limit = std::chrono::seconds(120);      // give up waiting for "/ready" after this
  std::chrono::nanoseconds ready_poll = std::chrono::milliseconds(100);  // pause between two looks
  // One GET "/ready" waits at most this long, so that a stop request is seen within about a second.
  std::chrono::nanoseconds ready_request_timeout = std::chrono::seconds(1);
  std::chrono::nanoseconds request_timeout = std::chrono::seconds(30);  // each later HTTP request
  base::Clock* clock = nullptr;                 // the ready wait's clock; base::system_clock() when null
  const base::StopFlag* stop = nullptr;         // when set and true, the start gives up at its next look
  platform::TcpListeners* listeners = nullptr;  // platform::linux_tcp_listeners() when null
};

// NemotronServer: the running child. Movable, not copyable; dropping it kills the child (its whole process group),
// reaps it and stops the reader.
class NemotronServer {
 public:
  NemotronServer(base::Child child, base::StderrTail tail, std::uint16_t port, std::string key,
                 std::chrono::nanoseconds request_timeout);
  NemotronServer(NemotronServer&&) noexcept = default;
  NemotronServer& operator=(NemotronServer&&) noexcept = default;
  ~NemotronServer();

  std::uint16_t port() const { return port_; }
  // url: "http://127.0.0.1:{port}".
  std::string url() const;
  // key: the per-run access key, 32 lower-case hex digits: a secret, never logged or shown.
  const std::string& key() const { return key_; }
  std::chrono::nanoseconds request_timeout() const { return request_timeout_; }
  std::int32_t pid() const { return child_.pid(); }

  // exit_status: how the child ended; nullopt while it runs (or when the question fails).
  std::optional<base::ExitStatus> exit_status();

  friend std::string server_output(const NemotronServer& server);

  // wait_output: after the child ended, waits up to `timeout` (real time) until its last lines are read.
  void wait_output(std::chrono::nanoseconds timeout);

 private:
  base::StderrTail tail_;  // declared before the child, so that it goes after it
  base::Child child_;
  std::uint16_t port_ = 0;
  std::string key_;
  std::chrono::nanoseconds request_timeout_;
};

// server_output: the kept standard-error lines, oldest first, joined with " | " (empty without lines), with
// every occurrence of the key replaced by "[key]". The start's failures quote it.
std::string server_output(const NemotronServer& server);

// nemotron_start_server: starts the server for `folder` on `accelerator` and waits until it is ready. Fails with
// nemotron_find_model's Read or Model error, and otherwise with Message:
//   "the recognizer's runtime has no build for {accelerator}" (DirectML; no child is started)
//   "no nemo-speech in {build folder} for {accelerator}"
//   "no randomness: {error}"
//   "no free port: {error}"
//   "cannot start {program}: {error}"
//   "failed to spawn thread" (the reader thread; the child is killed)
//   "cannot check the recognizer's server: {error}" (the socket table cannot be read)
//   "the recognizer's server was not ready after {limit} s: {output}"
//   "the recognizer's server exited with {exit code n | signal n}: {output}"
//   "the recognizer's server start was stopped" (options.stop became true)
// After a failure no child is left running. Blocks for up to ready_limit and one more "/ready" request.
[[nodiscard]] AsrResult<NemotronServer> nemotron_start_server(const std::filesystem::path& folder,
                                                              const runtime::Accelerator& accelerator,
                                                              const NemotronStartOptions& options = {});

}  // namespace tavro::asr
