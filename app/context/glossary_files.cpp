/*
 * Carries a file's bytes to and from Base64 text, with checks of the extension and the size on the
 * way. Reading checks the kind before it touches the disk; writing decodes, then checks kind and
 * size, and touches the disk last, so a refused call leaves the target as it was.
 */
#include "context/glossary_files.h"

#include <array>
#include <cctype>
#include <fstream>
#include <system_error>

#include "base/base64.h"
#include "base/files.h"

namespace tavro::app::context {
namespace {

constexpr std::array<std::string_view, 5> kReadable = {"csv", "tsv", "txt", "xlsx", "xls"};
constexpr std::array<std::string_view, 4> kWritable = {"csv", "tsv", "txt", "xlsx"};

// N is deduced, so one function serves both tables. A path without an extension has the kind "",
// which is in neither, and is refused.
template <std::size_t N>
Result<void> kind_check(const std::filesystem::path& path, const std::array<std::string_view, N>& accepted) {
  const std::string kind = glossary_file_kind(path);
  for (std::string_view ok : accepted) {
    if (kind == ok) return {};
  }
  return fail(ErrorKind::InvalidInput, "kind");
}

std::unexpected<Error> io_error(ErrorKind kind, const std::string& message) { return fail(kind, "io:" + message); }

}  // namespace

std::string glossary_file_kind(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  // For a name that ends in its dot, such as "x.", this starts at the end of the string and gives
  // "".
  std::string kind = name.substr(dot + 1);
  // The cast matters for non-ASCII names: where char is signed their bytes are negative, and
  // std::tolower is undefined for those.
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return kind;
}

Result<std::string> glossary_file_read(const std::filesystem::path& path) {
  TAVRO_TRY(kind_check(path, kReadable));
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return io_error(ErrorKind::Io, error.message());
  // Checked before the buffer is made, so a huge file costs no memory.
  if (size > kGlossaryFileMax) return fail(ErrorKind::InvalidInput, "large");
  std::ifstream in(path, std::ios::binary);
  if (!in) return io_error(ErrorKind::Io, std::error_code(errno, std::generic_category()).message());
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank since its size was taken fills only part of the buffer; without this the
  // rest would be encoded as zero bytes.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return io_error(ErrorKind::Io, "the file could not be read");
  // The file may have grown since its size was read: what is past the limit still counts.
  if (in.peek() != std::ifstream::traits_type::eof()) return fail(ErrorKind::InvalidInput, "large");
  return base::base64_encode(bytes);
}

Result<void> glossary_file_write(const std::filesystem::path& path, std::string_view data) {
  auto bytes = base::base64_decode(data);
  if (!bytes) return io_error(ErrorKind::InvalidInput, bytes.error().message);
  TAVRO_TRY(kind_check(path, kWritable));
  // Measures the decoded bytes; the Base64 text itself is about a third longer.
  if (bytes->size() > kGlossaryFileMax) return fail(ErrorKind::InvalidInput, "large");
  if (auto written = base::write_file_atomic(path, *bytes); !written) {
    return io_error(ErrorKind::Io, written.error().message);
  }
  return {};
}

}  // namespace tavro::app::context
