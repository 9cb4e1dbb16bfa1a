#include "models/gpu_build.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/child.h"
#include "base/log.h"

namespace tavro::models {
namespace {

// How long one wait for output or for the exit lasts before the limit is looked at again.
constexpr auto kSlice = std::chrono::milliseconds(50);
constexpr auto kNoWait = std::chrono::milliseconds(0);

// The first executable regular file `name` in the absolute entries of `search_path`.
std::optional<std::string> find_on_path(std::string_view name, std::string_view search_path) {
  while (true) {
    const std::size_t colon = search_path.find(':');
    const std::string_view folder = search_path.substr(0, colon);
    if (folder.starts_with('/')) {
      const std::string candidate = (std::filesystem::path(folder) / name).string();
      std::error_code error;
      if (std::filesystem::status(candidate, error).type() == std::filesystem::file_type::regular && !error &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return std::nullopt;
    search_path.remove_prefix(colon + 1);
  }
}

std::string process_search_path() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
}

// One output stream of the tool: the first `limit` bytes are kept, the rest read and dropped, so that the
// tool never blocks on a full pipe.
struct Output {
  base::UniqueFd fd;
  std::size_t limit = 0;
  std::string kept;
  bool cut = false;  // more came than `limit`

  bool open() const { return fd.get() >= 0; }

  // read_some: one read (poll said there is something); closes the stream at its end or on an error.
  void read_some() {
    char buffer[16 * 1024];
    ssize_t got;
    do {
      got = ::read(fd.get(), buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      fd.reset();
      return;
    }
    const std::size_t room = limit - std::min(limit, kept.size());
    const std::size_t taken = std::min(room, static_cast<std::size_t>(got));
    kept.append(buffer, taken);
    if (taken < static_cast<std::size_t>(got)) cut = true;
  }
};

// read_ready: polls the open streams for at most `timeout` and reads from each that is ready. Returns
// false when nothing was ready.
bool read_ready(Output& out, Output& err, std::chrono::milliseconds timeout) {
  pollfd fds[2];
  Output* streams[2];
  nfds_t count = 0;
  for (Output* stream : {&out, &err}) {
    if (!stream->open()) continue;
    fds[count] = pollfd{.fd = stream->fd.get(), .events = POLLIN, .revents = 0};
    streams[count++] = stream;
  }
  const int ready = ::poll(fds, count, static_cast<int>(timeout.count()));
  if (ready < 0 && errno != EINTR) {
    out.fd.reset();
    err.fd.reset();
    return false;
  }
  if (ready <= 0) return false;
  for (nfds_t at = 0; at < count; ++at) {
    if (fds[at].revents != 0) streams[at]->read_some();
  }
  return true;
}

std::chrono::milliseconds slice_until(base::SteadyTime deadline, base::Clock& clock) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.now());
  return std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(kSlice));
}

GpuProbe no_gpu() { return GpuProbe{}; }

GpuProbe timed_out(const GpuProbeOptions& options) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(options.limit).count();
  const std::string limit = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  base::log_line("gpu probe", "nvidia-smi did not end within " + limit + "; no GPU is used");
  return no_gpu();  // dropping the Child kills the tool and what it started
}

}  // namespace

GpuProbe gpu_build(const GpuProbeOptions& options) {
  base::Clock& clock = options.clock != nullptr ? *options.clock : base::system_clock();
  const std::optional<std::string> tool =
      find_on_path(kNvidiaSmi, options.search_path ? *options.search_path : process_search_path());
  if (!tool) return no_gpu();

  // The limit counts from before the start, so a tool that hangs at once is held to it too.
  const base::SteadyTime deadline = base::deadline_after(clock.now(), options.limit);
  base::ChildOptions run;
  run.program = *tool;
  run.args = {std::string(kNvidiaSmiQuery), std::string(kNvidiaSmiFormat)};
  run.stdin_mode = base::Stdio::Null;
  run.stdout_mode = base::Stdio::Pipe;
  run.stderr_mode = base::Stdio::Pipe;
  auto child = base::start_child(run);
  if (!child) return no_gpu();
  Output out{.fd = child->take_stdout(), .limit = options.output_limit};
  Output err{.fd = child->take_stderr(), .limit = 0};

  // Read both streams to their ends. A tool that exits while something it started still holds a stream
  // open is not waited for beyond what is already there.
  while (out.open() || err.open()) {
    if (clock.now() >= deadline) return timed_out(options);
    if (read_ready(out, err, slice_until(deadline, clock))) continue;
    auto ended = child->try_wait();
    if (!ended) return no_gpu();
    if (ended->has_value()) {
      while ((out.open() || err.open()) && clock.now() < deadline && read_ready(out, err, kNoWait)) {
      }
      break;
    }
  }

  std::optional<base::ExitStatus> status;
  while (!status) {
    if (clock.now() >= deadline) return timed_out(options);
    auto waited = child->wait_for(slice_until(deadline, clock));
    if (!waited) return no_gpu();
    status = *waited;
  }
  if (!status->success()) return no_gpu();

  // A cut output loses its last, incomplete line: half a line must not pass for a GPU.
  std::string_view text = out.kept;
  if (out.cut) {
    const std::size_t last_end = text.rfind('\n');
    text = last_end == std::string_view::npos ? std::string_view() : text.substr(0, last_end + 1);
  }
  return gpu_probe_from_output(text);
}

}  // namespace tavro::models
