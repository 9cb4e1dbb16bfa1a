// Data files of the text-to-phoneme readers: the files beside the voice model that a reader loads when it is
// built (the English dictionaries, and the tables of later readers). They are downloaded files, so they are
// read with a size cap and checked as UTF-8, and every failure names the file:
//
//   std::string text = TAVRO_TRY(read_data_file(voice_folder, "us_gold.json", kDataFileMaxBytes));
//   // or fails with e.g. {NotFound, "/voices/kokoro/us_gold.json: the file does not exist"}
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::speech {

// The largest data file a reader accepts: several times the largest the voices ship (a few MiB).
inline constexpr std::size_t kDataFileMaxBytes = 32 * 1024 * 1024;

// data_file_error: `error` with its message as "{file}: {message}" and its kind kept.
Error data_file_error(const std::filesystem::path& file, Error error);

// read_data_file: the text of the file `name` in `folder`. Fails, with the message prefixed by the file's
// full path as data_file_error does, with NotFound "the file does not exist", InvalidInput "the file is too
// large" (more than `max_bytes`), Io "could not read the file", or InvalidInput "the file is not valid UTF-8
// text".
[[nodiscard]] Result<std::string> read_data_file(const std::filesystem::path& folder, std::string_view name,
                                                 std::size_t max_bytes);

}  // namespace tavro::speech
