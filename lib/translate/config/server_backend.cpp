/*
 * Works out a compute backend from text with prefix and substring tests. File names and
 * "load_backend" log lines end in backend_from_name, which evens out case and prefixes; the other
 * log lines are matched as they stand. The folder scan puts each entry's name through
 * backend_from_file_name and lets a GPU library outrank a CPU one.
 */
#include "translate/config/server_backend.h"

#include <string>
#include <system_error>

#include "base/text.h"

namespace tavro::translate {

namespace {

void strip_repeated(std::string_view& text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<ServerBackend> backend_from_name(std::string_view name) {
  const std::string lowered = base::ascii_lower(name);
  // rest is a view into lowered, so lowered has to stay alive and unchanged while rest is read.
  std::string_view rest = lowered;
  // The order counts: "libggml-cuda" loses "lib", then "ggml-", and leaves "cuda", but
  // "ggml-libcuda" leaves "libcuda", which matches nothing.
  strip_repeated(rest, "lib");
  strip_repeated(rest, "ggml-");
  if (rest.size() < 3) return std::nullopt;
  if (rest.starts_with("cpu")) return ServerBackend::Cpu;
  if (rest.starts_with("cuda")) return ServerBackend::Cuda;
  if (rest.starts_with("vulkan")) return ServerBackend::Vulkan;
  if (rest.starts_with("metal")) return ServerBackend::Metal;
  for (std::string_view other : {"hip", "sycl", "opencl", "musa", "cann"}) {
    if (rest.starts_with(other)) return ServerBackend::OtherGpu;
  }
  return std::nullopt;
}

std::optional<ServerBackend> backend_from_file_name(std::string_view file_name) {
  const std::string lowered = base::ascii_lower(file_name);
  std::string_view rest = lowered;
  bool library = false;
  for (std::string_view suffix : {".dll", ".so", ".dylib"}) {
    if (rest.ends_with(suffix)) {
      rest.remove_suffix(suffix.size());
      library = true;
      break;
    }
  }
  if (!library) return std::nullopt;
  // Only "lib" goes here, because "ggml-" is still needed as proof of the library family:
  // "libllama.so" becomes "llama" and is turned down.
  strip_repeated(rest, "lib");
  if (rest.size() < 5 || !rest.starts_with("ggml-")) return std::nullopt;
  return backend_from_name(rest);
}

std::optional<ServerBackend> backend_from_log_line(std::string_view line) {
  constexpr std::string_view kLoaded = "load_backend: loaded ";
  if (const std::size_t at = line.find(kLoaded); at != std::string_view::npos) {
    std::string_view rest = line.substr(at + kLoaded.size());
    std::size_t start = 0;
    while (start < rest.size() && is_ascii_space(rest[start])) ++start;
    std::size_t end = start;
    while (end < rest.size() && !is_ascii_space(rest[end])) ++end;
    // With no word after the marker the line counts as unknown; the rules below are not tried.
    if (end == start) return std::nullopt;
    return backend_from_name(rest.substr(start, end - start));
  }
  if (line.find("ggml_cuda_init: found") != std::string_view::npos) return ServerBackend::Cuda;
  if (line.find("ggml_vulkan: Found") != std::string_view::npos) return ServerBackend::Vulkan;
  if (line.find("ggml_metal_init:") != std::string_view::npos ||
      line.find("ggml_metal_device_init:") != std::string_view::npos) {
    return ServerBackend::Metal;
  }
  return std::nullopt;
}

std::optional<ServerBackend> ggml_backend_scan(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  // A bare file name has no parent path, so the working directory is not searched in its place.
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::optional<ServerBackend> found;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = base::utf8_lossy(it->path().filename().native());
    const std::optional<ServerBackend> backend = backend_from_file_name(name);
    if (!backend) continue;
    if (is_gpu(*backend)) return backend;  // the first GPU library decides
    // A CPU library is only remembered, since a GPU library may still follow in the listing.
    found = backend;
  }
  return found;
}

}  // namespace tavro::translate
