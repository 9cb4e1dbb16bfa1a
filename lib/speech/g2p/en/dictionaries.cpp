/*
 * Turns the voice's JSON dictionaries into one map from word to reading. The files are read in
 * list order into the same map, so a later reading replaces an earlier one. A file must pass the
 * read, the JSON parse and the object check before its first word is added, and the first failure
 * ends the load.
 */
#include "speech/g2p/en/dictionaries.h"

#include <string_view>
#include <utility>

#include "base/json.h"
#include "speech/g2p/data_file.h"

namespace tavro::speech {
namespace {

constexpr std::string_view kDefaultTag = "DEFAULT";

// dictionary_read: adds the readings of the dictionary `name` in `folder` to `map`.
Result<void> dictionary_read(const std::filesystem::path& folder, std::string_view name, PronunciationMap& map) {
  const std::string text = TAVRO_TRY(read_data_file(folder, name, kDataFileMaxBytes));
  const std::filesystem::path file = folder / name;
  Result<nlohmann::json> document = base::parse_json(text, {.max_bytes = kDataFileMaxBytes});
  // The parser sees only the text, so the path is added here; errors from read_data_file already
  // carry it.
  if (!document) return std::unexpected(data_file_error(file, std::move(document.error())));
  if (!document->is_object()) {
    return std::unexpected(data_file_error(file, {ErrorKind::InvalidInput, "the dictionary is not one JSON object"}));
  }
  for (auto& [word, value] : document->items()) {
    // A member without a reading is skipped, not stored as empty, which keeps an earlier
    // dictionary's entry.
    if (std::optional<std::string> reading = dictionary_reading(value)) map.insert(word, std::move(*reading));
  }
  return {};
}

}  // namespace

std::optional<std::string> dictionary_reading(const nlohmann::json& value) {
  std::optional<std::string> reading;
  if (value.is_string()) {
    reading = value.get<std::string>();
  } else if (value.is_object()) {
    // The object's members are in byte order of their tags, so the first string found is the first by name.
    const auto by_default = value.find(kDefaultTag);
    // An empty "DEFAULT" is still chosen, so {"DEFAULT": "", "x": "unused"} gives nothing and "x"
    // is not tried.
    if (by_default != value.end() && by_default->is_string()) {
      reading = by_default->get<std::string>();
    } else {
      for (const auto& alternative : value) {
        if (alternative.is_string()) {
          reading = alternative.get<std::string>();
          break;
        }
      }
    }
  }
  if (reading && reading->empty()) return std::nullopt;
  return reading;
}

Result<PronunciationMap> english_dictionaries_load(const std::filesystem::path& folder) {
  PronunciationMap map;
  for (const char* name : kEnglishDictionaries) TAVRO_TRY(dictionary_read(folder, name, map));
  return map;
}

}  // namespace tavro::speech
