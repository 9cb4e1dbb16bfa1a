/*
 * Reads the token files of a model and turns them into the tables that decoding works with. The
 * read_ functions load a file and pass its text to the matching parse_ function, which checks it
 * and reports faults with the path. From the two token maps, pieces_from_vocab builds the bytes of
 * each text token, undoing the byte-level alphabet through byte_of_char, and languages_of picks
 * out the language tokens. Failures come back as AsrResult errors or empty optionals.
 */
#include "asr/whisper/tokens.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"

namespace tavro::asr {
namespace {

constexpr std::string_view kEndOfText = "<|endoftext|>";

AsrError file_error(std::string_view path, std::string_view reason) {
  return AsrError::model(std::string(path) + ": " + std::string(reason));
}

// The byte-level alphabet: bytes that print as themselves keep their code point, the others take 256, 257, ...
const std::array<char32_t, 256>& byte_chars() {
  // Built once on first use; initialisation of a local static is thread-safe, and the table is
  // only read afterwards.
  static const std::array<char32_t, 256> chars = [] {
    std::array<char32_t, 256> table{};
    char32_t next = 256;
    for (unsigned b = 0; b < 256; ++b) {
      // 188 bytes stand for themselves and the other 68 take 256 to 323 in byte order. The space,
      // byte 32, is the 33rd of those and becomes 288 (U+0120).
      const bool itself = (b >= 33 && b <= 126) || (b >= 161 && b <= 172) || (b >= 174);
      table[b] = itself ? static_cast<char32_t>(b) : next++;
    }
    return table;
  }();
  return chars;
}

// Undoes the alphabet for one vocabulary entry: each code point gives exactly one byte, so the
// result is never longer than the text. Invalid UTF-8 or a character outside the alphabet fails
// the whole entry.
std::optional<std::string> bytes_of_text(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = base::next_code_point(text, at);
    if (!cp.valid) return std::nullopt;
    const auto byte = byte_of_char(cp.value);
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<char>(*byte));
    at += cp.size;
  }
  return bytes;
}

// Top-level keys in the order the text gives them, repeats included (the parsed object keeps only the last).
std::vector<std::string> top_level_keys(std::string_view text) {
  std::vector<std::string> keys;
  const nlohmann::json::parser_callback_t collect = [&keys](int depth, nlohmann::json::parse_event_t event,
                                                            nlohmann::json& parsed) {
    // Keys of the outermost object arrive at depth 1; those of nested objects are deeper and are
    // skipped.
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      keys.push_back(parsed.get<std::string>());
    }
    return true;
  };
  // The parse runs only for the callback's side effect. Without exceptions, malformed text yields
  // a discarded value instead of a throw.
  const nlohmann::json walked = nlohmann::json::parse(text.begin(), text.end(), collect, /*allow_exceptions=*/false);
  (void)walked;
  return keys;
}

// Negative numbers, fractions and strings are refused rather than converted, and `out` is then
// left as it was.
bool read_unsigned(const nlohmann::json& value, std::uint64_t& out) {
  if (!value.is_number_unsigned()) return false;
  out = value.get<std::uint64_t>();
  return true;
}

// On failure `out` may hold the items read before the bad one, so it is usable only when the
// result is true.
bool read_unsigned_list(const nlohmann::json& value, std::vector<std::uint64_t>& out) {
  if (!value.is_array()) return false;
  out.clear();
  out.reserve(value.size());
  for (const auto& item : value) {
    std::uint64_t id = 0;
    if (!read_unsigned(item, id)) return false;
    out.push_back(id);
  }
  return true;
}

}  // namespace

Rules rules_from(const GenerationConfig& config, std::uint64_t end, std::uint64_t timestamp_begin) {
  return Rules{.end = end,
               .no_timestamps = config.no_timestamps_token_id,
               .timestamp_begin = timestamp_begin,
               .max_initial_timestamp = config.max_initial_timestamp_index,
               .suppress = config.suppress_tokens,
               .begin_suppress = config.begin_suppress_tokens};
}

AsrResult<TokenMap> parse_token_map(std::string_view text, std::string_view path) {
  auto json = base::parse_json(text, {.max_bytes = kMaxTokenFileBytes});
  if (!json) return std::unexpected(file_error(path, json.error().message));
  if (!json->is_object()) return std::unexpected(file_error(path, "the token map is not a JSON object"));
  TokenMap map;
  map.reserve(json->size());
  for (const auto& [token, value] : json->items()) {
    std::uint64_t id = 0;
    // One bad id rejects the whole map; no partial map is returned.
    if (!read_unsigned(value, id)) {
      return std::unexpected(file_error(path, "the id of " + token + " is not an unsigned 64-bit integer"));
    }
    map[token] = id;
  }
  return map;
}

// A file that cannot be read gives a read error, while bad contents give a model error from the
// parser.
AsrResult<TokenMap> read_token_map(const std::filesystem::path& path) {
  auto text = base::read_file(path, kMaxTokenFileBytes);
  if (!text) return std::unexpected(AsrError::read(path.string(), text.error().message));
  return parse_token_map(*text, path.string());
}

AsrResult<std::uint64_t> token_id(const TokenMap& added, const TokenMap& vocab, std::string_view text) {
  const std::string key(text);
  // The added tokens are asked first, so their id wins when both maps hold the same text.
  if (auto it = added.find(key); it != added.end()) return it->second;
  if (auto it = vocab.find(key); it != vocab.end()) return it->second;
  return std::unexpected(AsrError::model("added_tokens.json has no " + key));
}

AsrResult<GenerationConfig> parse_generation_config(std::string_view text, std::string_view path) {
  auto json = base::parse_json(text, {.max_bytes = kMaxTokenFileBytes});
  if (!json) return std::unexpected(file_error(path, json.error().message));
  if (!json->is_object()) return std::unexpected(file_error(path, "the settings are not a JSON object"));

  static constexpr std::array<std::string_view, 4> kKeys = {"suppress_tokens", "begin_suppress_tokens",
                                                            "no_timestamps_token_id", "max_initial_timestamp_index"};
  std::set<std::string_view> seen;
  // The parsed object can no longer show a repeated key, so the text is walked a second time to
  // find one. Keys outside the four known ones are ignored, repeated or not.
  for (const std::string& key : top_level_keys(text)) {
    const auto known = std::find(kKeys.begin(), kKeys.end(), key);
    if (known == kKeys.end()) continue;
    // The set stores the view from kKeys, which is static, and not one of the loop's temporary
    // string.
    if (!seen.insert(*known).second) return std::unexpected(file_error(path, "duplicate field `" + key + "`"));
  }
  // Has to come before the reads below: operator[] on a missing key would insert a null, and the
  // error would then name a wrong type instead of a missing field.
  for (const std::string_view key : kKeys) {
    if (!json->contains(std::string(key))) {
      return std::unexpected(file_error(path, "missing field `" + std::string(key) + "`"));
    }
  }

  GenerationConfig config;
  const auto invalid = [&](std::string_view key, std::string_view expected) {
    return std::unexpected(
        file_error(path, "invalid type for `" + std::string(key) + "`: expected " + std::string(expected)));
  };
  constexpr std::string_view kList = "an array of unsigned 64-bit integers";
  constexpr std::string_view kNumber = "an unsigned 64-bit integer";
  if (!read_unsigned_list((*json)["suppress_tokens"], config.suppress_tokens)) return invalid(kKeys[0], kList);
  if (!read_unsigned_list((*json)["begin_suppress_tokens"], config.begin_suppress_tokens)) {
    return invalid(kKeys[1], kList);
  }
  if (!read_unsigned((*json)["no_timestamps_token_id"], config.no_timestamps_token_id)) {
    return invalid(kKeys[2], kNumber);
  }
  if (!read_unsigned((*json)["max_initial_timestamp_index"], config.max_initial_timestamp_index)) {
    return invalid(kKeys[3], kNumber);
  }
  return config;
}

AsrResult<GenerationConfig> read_generation_config(const std::filesystem::path& path) {
  auto text = base::read_file(path, kMaxTokenFileBytes);
  if (!text) return std::unexpected(AsrError::read(path.string(), text.error().message));
  return parse_generation_config(*text, path.string());
}

// The inverse of byte_chars, built from it once so that the two cannot disagree. U+0120 gives 32;
// U+00AD gives nothing, because byte 173 is written as 323.
std::optional<std::uint8_t> byte_of_char(char32_t c) {
  static const std::unordered_map<char32_t, std::uint8_t> bytes = [] {
    std::unordered_map<char32_t, std::uint8_t> map;
    for (unsigned b = 0; b < 256; ++b) map.emplace(byte_chars()[b], static_cast<std::uint8_t>(b));
    return map;
  }();
  const auto it = bytes.find(c);
  if (it == bytes.end()) return std::nullopt;
  return it->second;
}

AsrResult<std::vector<std::string>> pieces_from_vocab(const TokenMap& vocab, const TokenMap& added) {
  const std::uint64_t entries = static_cast<std::uint64_t>(vocab.size()) + added.size();
  // Ids may leave gaps, but only up to the margin. The check comes before the allocation, so one
  // huge id cannot size the vector, and id + 1 cannot overflow.
  const std::uint64_t limit = entries + kTokenIdMargin;
  std::uint64_t length = 0;
  for (const TokenMap* map : {&vocab, &added}) {
    for (const auto& [text, id] : *map) {
      if (id >= limit) {
        return std::unexpected(AsrError::model("token " + text + " has the id " + std::to_string(id) + ", beyond the " +
                                               std::to_string(entries) + " tokens of the maps"));
      }
      // The length follows the largest id: with ids 0, 1 and 5 there are 6 entries, and 2 to 4
      // stay empty.
      length = std::max(length, id + 1);
    }
  }
  std::vector<std::string> pieces(static_cast<std::size_t>(length));
  for (const auto& [text, id] : vocab) {
    // Added tokens and the end mark keep an empty piece, which window_words passes over, so they
    // never show up as text.
    if (text == kEndOfText || added.contains(text)) continue;
    auto bytes = bytes_of_text(text);
    if (!bytes) return std::unexpected(AsrError::model("vocab.json token " + text + " is not byte-level"));
    pieces[static_cast<std::size_t>(id)] = std::move(*bytes);
  }
  return pieces;
}

std::optional<LanguageToken> language_token_code(std::string_view text, std::uint64_t id) {
  if (!text.starts_with("<|") || !text.ends_with("|>")) return std::nullopt;
  // "<|>" meets both the prefix and the suffix test with 3 characters; the condition keeps size -
  // 4 from wrapping before the length is checked below. For "<|en|>" the 2 characters from index 2
  // are taken.
  const std::string_view letters = text.substr(2, text.size() < 4 ? 0 : text.size() - 4);
  if (text.size() < 4 || letters.size() < 2 || letters.size() > 3) return std::nullopt;
  if (!std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return std::nullopt;
  return LanguageToken{.code = std::string(letters), .id = id};
}

std::vector<LanguageToken> languages_of(const TokenMap& added) {
  std::vector<LanguageToken> languages;
  for (const auto& [text, id] : added) {
    if (auto language = language_token_code(text, id)) languages.push_back(std::move(*language));
  }
  // Gives the ascending ids that pick_language needs for its ties, whatever order the map iterates
  // in; the code settles equal ids.
  std::sort(languages.begin(), languages.end(), [](const LanguageToken& a, const LanguageToken& b) {
    return a.id != b.id ? a.id < b.id : a.code < b.code;
  });
  return languages;
}

}  // namespace tavro::asr
