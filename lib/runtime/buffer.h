// Model bytes the program owns: a model file read whole into memory, or room for a model that a load-time
// rewrite writes, from which the session is then built ("runtime/session_builder.h", build_from_memory).
//
// The bytes live in an anonymous page-backed region of their own, not on the heap, so that a model of
// hundreds of megabytes goes back to the system as soon as the buffer is dropped.
//
//   namespace rt = tavro::runtime;
//   auto file = rt::map_model_file(path);
//   if (!file) return std::unexpected(file.error());
//   auto session = builder->build_from_memory(rt::buffer_bytes(*file));
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "base/error.h"

namespace tavro::runtime {

// ModelBuffer: len bytes in use inside an owned region of max(len, 1) bytes. Movable, not copyable; a
// moved-from buffer holds nothing (len 0). The region is unmapped when the buffer goes.
class ModelBuffer {
 public:
  ModelBuffer() = default;
  ModelBuffer(ModelBuffer&& other) noexcept;
  ModelBuffer& operator=(ModelBuffer&& other) noexcept;
  ModelBuffer(const ModelBuffer&) = delete;
  ModelBuffer& operator=(const ModelBuffer&) = delete;
  ~ModelBuffer();

  // len: the number of bytes in use.
  std::size_t len() const { return len_; }

 private:
  friend Result<ModelBuffer> model_buffer_new(std::size_t len);
  friend std::span<const std::uint8_t> buffer_bytes(const ModelBuffer& buffer);
  friend std::span<std::uint8_t> buffer_bytes_mut(ModelBuffer& buffer);

  std::uint8_t* memory_ = nullptr;
  std::size_t region_ = 0;  // bytes mapped, at least len_
  std::size_t len_ = 0;
};

// model_buffer_new: a zero-filled buffer of `len` bytes (a region of max(len, 1) bytes). Fails with
// Unavailable "could not get memory for the model" when the system refuses the region.
[[nodiscard]] Result<ModelBuffer> model_buffer_new(std::size_t len);

// map_model_file: a buffer holding the whole file at `path` (an empty file gives len 0). Fails with NotFound
// "the model file does not exist: {path}"; Io "the model path is not a file: {path}"; Io "could not read the
// model file: {path}" (no permission, a read error); Io "failed to fill whole buffer" when the file ends before
// the length the system reported (it shrank while being read); Unavailable as model_buffer_new. On failure no
// buffer is kept and the file is closed.
[[nodiscard]] Result<ModelBuffer> map_model_file(const std::filesystem::path& path);

// buffer_bytes / buffer_bytes_mut: the len bytes in use, valid while the buffer lives and is not moved from.
std::span<const std::uint8_t> buffer_bytes(const ModelBuffer& buffer);
std::span<std::uint8_t> buffer_bytes_mut(ModelBuffer& buffer);

}  // namespace tavro::runtime
