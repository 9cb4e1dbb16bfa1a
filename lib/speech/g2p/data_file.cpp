/*
 * Loads a text file by name under a size cap and rejects bytes that are not UTF-8. Each failure
 * goes through one helper that puts the file's path before the message.
 */
#include "speech/g2p/data_file.h"

#include <utility>

#include "base/files.h"
#include "base/text.h"

namespace tavro::speech {

// `error` is taken by value, so its message is rewritten in place and then returned.
Error data_file_error(const std::filesystem::path& file, Error error) {
  error.message = file.string() + ": " + error.message;
  return error;
}

Result<std::string> read_data_file(const std::filesystem::path& folder, std::string_view name, std::size_t max_bytes) {
  const std::filesystem::path file = folder / name;
  Result<std::string> text = base::read_file(file, max_bytes);
  if (!text) return std::unexpected(data_file_error(file, std::move(text.error())));
  if (!base::is_valid_utf8(*text)) {
    return std::unexpected(data_file_error(file, {ErrorKind::InvalidInput, "the file is not valid UTF-8 text"}));
  }
  return text;
}

}  // namespace tavro::speech
