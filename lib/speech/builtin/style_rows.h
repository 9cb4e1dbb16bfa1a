// A voice's style file: raw little-endian 32-bit floats in rows of 256 (1024 bytes a row), no header. Row r
// styles a chunk of r model ids; longer chunks take the last row.
//
//   std::vector<float> rows = TAVRO_TRY(style_rows_read(folder / "af_heart.bin"));
//   std::span<const float> row = style_row(rows, 3);
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

#include "base/error.h"

namespace tavro::speech {

inline constexpr std::size_t kStyleWidth = 256;
inline constexpr std::size_t kStyleRowBytes = kStyleWidth * 4;
// The largest style file read: the shipped ones hold 510 rows (522,240 bytes).
inline constexpr std::size_t kStyleFileMaxBytes = 4 * 1024 * 1024;

// style_rows_read: the rows of the file. Fails with the read error, its message as "{path}: {message}"
// (NotFound "the file does not exist", InvalidInput "the file is too large", Io), or InvalidInput "voice style
// file has the wrong size" for a length of zero or not a multiple of 1024 bytes.
[[nodiscard]] Result<std::vector<float>> style_rows_read(const std::filesystem::path& path);

// style_row: the 256 values of row min(ids, rows − 1); empty when `rows` holds no whole row.
std::span<const float> style_row(const std::vector<float>& rows, std::size_t ids);

}  // namespace tavro::speech
