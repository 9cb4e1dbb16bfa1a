// The bytes of a glossary file the user picked, as Base64 text for the settings page, which reads and builds
// the spreadsheet itself: the core only checks the file's kind and size and moves the bytes.
//
//   auto text = glossary_file_read("/home/u/terms.xlsx");          // Base64 of the file
//   auto done = glossary_file_write("/home/u/terms.csv", base64);  // the decoded bytes, written
//
// Errors read as the page expects them: "kind", "large", or "io:" followed by the failure's message. Any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::app::context {

// The largest glossary file read or written.
inline constexpr std::size_t kGlossaryFileMax = 5 * 1024 * 1024;

// glossary_file_kind: the lower-cased extension of the path's last component ("" for none; a name whose only
// dot is its first character has none).
std::string glossary_file_kind(const std::filesystem::path& path);

// glossary_file_read: the file's bytes as standard padded Base64 (base::base64_encode, "base/base64.h"). Fails with
// InvalidInput "kind" unless the kind is csv, tsv, txt, xlsx or xls (xls is read so that the page can name the old
// format); InvalidInput "large" above kGlossaryFileMax bytes; Io "io:<message>" when the file cannot be read.
[[nodiscard]] Result<std::string> glossary_file_read(const std::filesystem::path& path);

// glossary_file_write: writes the bytes `data` holds as standard padded Base64 (replacing the file atomically,
// so a failed write leaves the old file whole). Fails with InvalidInput "io:<message>" for data that is not
// Base64 (checked first), InvalidInput "kind" unless the kind is csv, tsv, txt or xlsx, InvalidInput "large"
// above kGlossaryFileMax decoded bytes, Io "io:<message>" when the file cannot be written.
[[nodiscard]] Result<void> glossary_file_write(const std::filesystem::path& path, std::string_view data);

}  // namespace tavro::app::context
