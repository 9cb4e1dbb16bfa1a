/*
 * Starts the speech server as a child process on a free loopback port and returns it only once it
 * answers as ready. The start first finds the model, the build and the program, then draws a key
 * and a port, launches the child, and begins collecting its error output. After that it polls
 * until the child is ready, exits, runs out of time, or the caller stops it. The collected output
 * goes into the error messages with the key masked.
 */
#include "asr/nemotron/server.h"

#include <variant>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "asr/nemotron/files.h"
#include "asr/nemotron/loopback.h"
#include "base/random.h"
#include "platform/linux/proc_tcp_listeners.h"

namespace tavro::asr {
namespace {

constexpr std::string_view kRedacted = "[key]";

// Binding to port 0 makes the system choose a port. The acceptor closes on return so that the
// child can bind it, which leaves a moment when another process could take it; the start loop
// therefore checks who holds the port.
[[nodiscard]] Result<std::uint16_t> free_loopback_port() {
  namespace net = boost::asio;
  net::io_context io;
  net::ip::tcp::acceptor acceptor(io);
  boost::system::error_code error;
  // No SO_REUSEADDR: the port must be one nobody holds.
  acceptor.open(net::ip::tcp::v4(), error);
  if (!error) acceptor.bind({net::ip::address_v4::loopback(), 0}, error);
  if (error) return fail(ErrorKind::Unavailable, error.message());
  // The chosen number is known only after the bind, so it is read back from the socket.
  const auto port = acceptor.local_endpoint(error).port();
  if (error) return fail(ErrorKind::Unavailable, error.message());
  return port;
}

std::string gpu_argument(const runtime::Accelerator& accelerator) {
  if (const auto* cuda = std::get_if<runtime::Cuda>(&accelerator)) return std::to_string(cuda->device);
  // Every accelerator other than CUDA is passed as device −1.
  return "-1";
}

std::string redact(std::string text, std::string_view key) {
  // An empty key would match at every position, and the loop below would insert markers without
  // end.
  if (key.empty()) return text;
  // The search goes on behind the inserted marker, so replaced text is not scanned again.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + kRedacted.size())) {
    text.replace(at, key.size(), kRedacted);
  }
  return text;
}

bool stopped(const NemotronStartOptions& options) {
  // Without a stop flag the start cannot be stopped early.
  return options.stop != nullptr && options.stop->load(std::memory_order_acquire);
}

AsrError stopped_error() { return AsrError::message("the recognizer's server start was stopped"); }

}  // namespace

NemotronServer::NemotronServer(base::Child child, base::StderrTail tail, std::uint16_t port, std::string key,
                               std::chrono::nanoseconds request_timeout)
    : tail_(std::move(tail)),
      child_(std::move(child)),
      port_(port),
      key_(std::move(key)),
      request_timeout_(request_timeout) {}

NemotronServer::~NemotronServer() = default;

std::string NemotronServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::optional<base::ExitStatus> NemotronServer::exit_status() {
  auto status = child_.try_wait();
  if (!status) return std::nullopt;
  return *status;
}

std::string server_output(const NemotronServer& server) {
  std::string joined;
  for (const auto& line : server.tail_.lines()) {
    if (!joined.empty()) joined += " | ";
    joined += line;
  }
  // Masked after joining, so one pass covers every line.
  return redact(std::move(joined), server.key_);
}

void NemotronServer::wait_output(std::chrono::nanoseconds timeout) { tail_.wait_eof(timeout); }

AsrResult<NemotronServer> nemotron_start_server(const std::filesystem::path& folder,
                                                const runtime::Accelerator& accelerator,
                                                const NemotronStartOptions& options) {
  auto model = nemotron_find_model(folder);
  if (!model) return std::unexpected(std::move(model.error()));
  const auto build = nemotron_build_folder(folder, accelerator);
  if (!build) {
    return std::unexpected(
        AsrError::message("the recognizer's runtime has no build for " + runtime::accelerator_fmt(accelerator)));
  }
  const auto program = nemotron_find_executable(*build, kNemotronServerProgram, kNemotronServerDepth);
  if (!program) {
    return std::unexpected(AsrError::message("no " + std::string(kNemotronServerProgram) + " in " + build->string() +
                                             " for " + runtime::accelerator_fmt(accelerator)));
  }
  auto key = base::random_hex(16);
  if (!key) return std::unexpected(AsrError::message("no randomness: " + key.error().message));
  auto port = free_loopback_port();
  if (!port) return std::unexpected(AsrError::message("no free port: " + port.error().message));
  // The last check before a process exists; from here on the loop does the checking.
  if (stopped(options)) return std::unexpected(stopped_error());

  base::ChildOptions child_options;
  child_options.program = program->string();
  child_options.args = {"serve",  "--asr-model",         model->string(), "--host", "127.0.0.1",
                        "--port", std::to_string(*port), "--no-ui",       "--gpu",  gpu_argument(accelerator)};
  // The key goes through the environment because a command line can be read by other users of a
  // Linux machine.
  child_options.env = {{kNemotronKeyVariable, *key}};
  child_options.working_folder = program->parent_path();
  child_options.stdin_mode = base::Stdio::Null;
  child_options.stdout_mode = base::Stdio::Null;
  // A pipe that nobody reads fills up and blocks its writer, so the tail below keeps draining it
  // while it collects lines.
  child_options.stderr_mode = base::Stdio::Pipe;
  auto child = base::start_child(child_options);
  if (!child)
    return std::unexpected(AsrError::message("cannot start " + program->string() + ": " + child.error().message));

  base::StderrTailOptions tail_options;
  tail_options.thread_name = "tavro-nemotron-stderr";
  tail_options.max_lines = kNemotronOutputLines;
  auto tail = base::start_stderr_tail(child->take_stderr(), std::move(tail_options));
  if (!tail) return std::unexpected(AsrError::message("failed to spawn thread"));  // the child goes with `child`
  // The server object now owns the child and its output, so every failing return below gives up
  // both with it.
  NemotronServer server(std::move(*child), std::move(*tail), *port, std::move(*key), options.request_timeout);

  // Keeps the default listener lookup alive for the whole loop; one passed in the options stays
  // the caller's.
  std::unique_ptr<platform::TcpListeners> own_listeners;
  platform::TcpListeners* listeners = options.listeners;
  if (listeners == nullptr) {
    own_listeners = platform::linux_tcp_listeners();
    listeners = own_listeners.get();
  }
  base::Clock& clock = options.clock != nullptr ? *options.clock : base::system_clock();
  const base::SteadyTime begin = clock.now();
  const auto pid = static_cast<std::uint32_t>(server.pid());
  for (;;) {
    if (stopped(options)) return std::unexpected(stopped_error());
    if (clock.now() - begin >= options.ready_limit) {
      // Shown in whole seconds, rounded down: a limit of 1500 ms reads as "1 s".
      const auto limit = std::chrono::duration_cast<std::chrono::seconds>(options.ready_limit).count();
      return std::unexpected(AsrError::message("the recognizer's server was not ready after " + std::to_string(limit) +
                                               " s: " + server_output(server)));
    }
    if (auto status = server.exit_status()) {
      // The exit can be noticed before the last lines have been read. Waiting up to 1 s for the
      // end of the output lets the reason for the exit reach the message.
      server.wait_output(std::chrono::seconds(1));
      return std::unexpected(AsrError::message("the recognizer's server exited with " + base::describe_exit(*status) +
                                               ": " + server_output(server)));
    }
    // Asked before any request is sent: a ready answer counts only if this child holds the port,
    // not some other process that took it first.
    auto held = listeners->loopback_port_held_by(*port, pid);
    if (!held)
      return std::unexpected(AsrError::message("cannot check the recognizer's server: " + held.error().message));
    if (*held) {
      auto ready = loopback_http({.port = *port, .target = "/ready", .timeout = options.ready_request_timeout});
      // A failed request or another status is no error here, since a server still loading may not
      // answer yet; the loop sleeps and tries again until the limit.
      if (ready && ready->status == 200) return server;
    }
    clock.sleep_for(options.ready_poll);
  }
}

}  // namespace tavro::asr
