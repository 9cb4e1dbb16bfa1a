#include "speech/builtin/style_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/files.h"
#include "speech/g2p/data_file.h"

namespace tavro::speech {

static_assert(std::endian::native == std::endian::little, "style files are read as they are stored");

Result<std::vector<float>> style_rows_read(const std::filesystem::path& path) {
  auto bytes = base::read_file(path, kStyleFileMaxBytes);
  if (!bytes) return std::unexpected(data_file_error(path, bytes.error()));
  if (bytes->empty() || bytes->size() % kStyleRowBytes != 0) {
    return fail(ErrorKind::InvalidInput, "voice style file has the wrong size");
  }
  std::vector<float> rows(bytes->size() / 4);
  std::memcpy(rows.data(), bytes->data(), bytes->size());
  return rows;
}

std::span<const float> style_row(const std::vector<float>& rows, std::size_t ids) {
  const std::size_t count = rows.size() / kStyleWidth;
  if (count == 0) return {};
  const std::size_t row = std::min(ids, count - 1);
  return std::span<const float>(rows).subspan(row * kStyleWidth, kStyleWidth);
}

}  // namespace tavro::speech
