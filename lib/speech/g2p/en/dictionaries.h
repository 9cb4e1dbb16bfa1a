// The two US English dictionaries of the built-in voice, "us_silver.json" and "us_gold.json" in the voice
// folder, read into one PronunciationMap.
//
//   PronunciationMap map = TAVRO_TRY(english_dictionaries_load(voice_folder));
//
// Each file is one JSON object from words to readings. A member's value gives the word's reading when it is a
// string, or an object of alternative readings by tag: its "DEFAULT" member when that is a string, else its
// first string member in byte order of the tags. Any other value (null, true, false, a number, an array), and
// a chosen reading that is empty, leaves the word out. Silver is read first and gold over it, so gold's
// readings win and a word gold leaves out keeps silver's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "speech/g2p/en/pronunciation_map.h"

namespace tavro::speech {

// The dictionaries in the order they are read; a later one's readings replace an earlier one's.
inline constexpr const char* kEnglishDictionaries[] = {"us_silver.json", "us_gold.json"};

// dictionary_reading: the reading a dictionary member's `value` gives, or nothing (the word is left out).
std::optional<std::string> dictionary_reading(const nlohmann::json& value);

// english_dictionaries_load: the map of both dictionaries in `folder`. Fails at the first file that cannot be
// read, is not UTF-8 or is not one JSON object (bad syntax, text after it, nested deeper than the JSON
// limits, larger than kDataFileMaxBytes), with "{file}: {reason}" naming the file's full path; no map is
// returned then. Both files missing names "us_silver.json".
[[nodiscard]] Result<PronunciationMap> english_dictionaries_load(const std::filesystem::path& folder);

}  // namespace tavro::speech
