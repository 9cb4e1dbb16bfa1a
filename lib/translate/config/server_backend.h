// Where the llama.cpp model computes: learnt from the server's log lines, or from the backend libraries in a
// llama.cpp folder.
//
//   std::optional<ServerBackend> backend = ggml_backend_scan(config.server_path);   // libggml-cuda.so: Cuda
//   if (backend && is_gpu(*backend)) place_the_other_models_on_the_cpu();
//
// Pure functions, apart from ggml_backend_scan, which lists one folder; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavro::translate {

// ServerBackend: the compute backend. OtherGpu is another GPU library: HIP, SYCL, OpenCL, MUSA or CANN. Where
// nothing tells the backend, there is none (nullopt).
enum class ServerBackend { Cpu, Cuda, Vulkan, Metal, OtherGpu };

// is_gpu: true for every backend but Cpu.
inline bool is_gpu(ServerBackend backend) { return backend != ServerBackend::Cpu; }

// backend_from_name: the backend a library or backend name stands for: ASCII letters lower-cased, leading
// "lib" and then leading "ggml-" removed (each as often as it repeats); then what the rest begins with:
// "cpu", "cuda", "vulkan", "metal", or "hip" / "sycl" / "opencl" / "musa" / "cann" (OtherGpu). nullopt for
// anything else and for a rest of fewer than three characters.
std::optional<ServerBackend> backend_from_name(std::string_view name);

// backend_from_file_name: the backend of a library file name: lower-cased, it must end in ".dll", ".so" or
// ".dylib", which is cut off; leading "lib"s are removed; the rest must be at least 5 characters and begin
// with "ggml-", and is then read by backend_from_name. So libggml-cuda.so is Cuda, ggml-cpu-haswell.dll Cpu,
// and libggml-base.so, libggml.so or libggml-cpu.so.0 nothing.
std::optional<ServerBackend> backend_from_file_name(std::string_view file_name);

// backend_from_log_line: the backend a server log line reports, by the first rule that applies: the word after
// "load_backend: loaded " (through backend_from_name); "ggml_cuda_init: found": Cuda; "ggml_vulkan: Found":
// Vulkan; "ggml_metal_init:" or "ggml_metal_device_init:": Metal; otherwise nullopt.
std::optional<ServerBackend> backend_from_log_line(std::string_view line);

// ggml_backend_scan: the backend of the folder that holds `path`: the first GPU library in listing order,
// else Cpu when a CPU library is there, else nullopt (also when `path` has no folder or it cannot be listed;
// entries that cannot be read are skipped).
std::optional<ServerBackend> ggml_backend_scan(const std::filesystem::path& path);

}  // namespace tavro::translate
