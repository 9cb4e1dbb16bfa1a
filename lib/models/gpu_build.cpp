#include "models/gpu_build.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/child_capture.h"
#include "base/log.h"

namespace tavro::models {
namespace {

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

  base::ChildOptions run;
  run.program = *tool;
  run.args = {std::string(kNvidiaSmiQuery), std::string(kNvidiaSmiFormat)};
  run.stdin_mode = base::Stdio::Null;
  run.stderr_mode = base::Stdio::Null;
  auto ran = base::run_captured(run, {.limit = options.limit, .output_limit = options.output_limit, .clock = &clock});
  if (!ran) return ran.error().kind == ErrorKind::Timeout ? timed_out(options) : no_gpu();
  if (!ran->status.success()) return no_gpu();

  // A cut output loses its last, incomplete line: half a line must not pass for a GPU.
  std::string_view text = ran->out;
  if (ran->cut) {
    const std::size_t last_end = text.rfind('\n');
    text = last_end == std::string_view::npos ? std::string_view() : text.substr(0, last_end + 1);
  }
  return gpu_probe_from_output(text);
}

}  // namespace tavro::models
