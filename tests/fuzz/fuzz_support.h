// What the fuzz targets share: the input as text, and a private scratch folder for the readers of files.
//
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
//     const std::string_view text = tavro::fuzz::text_of(data, size);
//     const std::filesystem::path file = tavro::fuzz::scratch_file("notes.json", text);
//     ...
//   }
//
// A target returns 0 for every input; a fault shows as a sanitizer's report, a failed TAVRO_FUZZ_CHECK (an
// abort with the broken rule), a time-out or a memory limit, each of which libFuzzer keeps as a crash input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace tavro::fuzz {

// text_of: the input's bytes as a view, never a null pointer (libFuzzer may hand one over with size 0).
inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

// scratch_folder: a folder of this process's own, made on first use under TMPDIR (else /tmp) and removed at
// exit; an abort when it cannot be made.
const std::filesystem::path& scratch_folder();

// scratch_file: writes `bytes` to the file `name` of the scratch folder, replacing it, and answers its path.
std::filesystem::path scratch_file(std::string_view name, std::string_view bytes);

// fuzz_check_failed: reports the broken rule on stderr and aborts, which libFuzzer keeps as a crash.
[[noreturn]] inline void fuzz_check_failed(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, rule);
  std::abort();
}

}  // namespace tavro::fuzz

// TAVRO_FUZZ_CHECK: a rule the reader's header promises for every input (an answer's bound, a round trip).
#define TAVRO_FUZZ_CHECK(rule) \
  ((rule) ? static_cast<void>(0) : ::tavro::fuzz::fuzz_check_failed(#rule, __FILE__, __LINE__))
