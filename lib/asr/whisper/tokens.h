// Whisper's token tables: the two token maps of the model folder, the generation settings, the id-to-bytes
// decode table `pieces`, the language tokens and the decoding `Rules` the greedy loop applies
// ("asr/whisper/rules.h"). Turning text into tokens is "asr/whisper/bpe.h".
//
//   auto vocab = tavro::asr::read_token_map(folder / "vocab.json");
//   auto added = tavro::asr::read_token_map(folder / "added_tokens.json");
//   if (!vocab || !added) return ...;
//   auto pieces = tavro::asr::pieces_from_vocab(*vocab, *added);   // pieces[id]: the bytes of a text token
//   auto sot = tavro::asr::token_id(*added, *vocab, "<|startoftranscript|>");
//
// Vocabulary texts are in GPT-2's byte-level form: every byte is one character; the bytes 0 to 32, 127 to 160
// and 173 are the code points 256, 257, ... in that order, every other byte is its own code point.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asr/error.h"

namespace tavro::asr {

inline constexpr const char* kWhisperVocabFile = "vocab.json";
inline constexpr const char* kWhisperAddedTokensFile = "added_tokens.json";
inline constexpr const char* kWhisperGenerationConfigFile = "generation_config.json";

// The largest token map or settings file read (the real vocabulary is about 1 MB).
inline constexpr std::size_t kMaxTokenFileBytes = 32u << 20;

// No token id may exceed the number of entries of both maps by more than this: one stray id must not ask for
// an enormous decode table.
inline constexpr std::uint64_t kTokenIdMargin = 1024;

// TokenMap: token text to id; a later duplicate key of the file replaced an earlier one.
using TokenMap = std::unordered_map<std::string, std::uint64_t>;

// GenerationConfig: the four decoding keys of "generation_config.json".
struct GenerationConfig {
  std::vector<std::uint64_t> suppress_tokens;        // always forbidden
  std::vector<std::uint64_t> begin_suppress_tokens;  // forbidden at the first sampled position
  std::uint64_t no_timestamps_token_id = 0;          // never chosen
  std::uint64_t max_initial_timestamp_index = 0;     // the first timestamp is at most this many 0.02 s steps in

  friend bool operator==(const GenerationConfig&, const GenerationConfig&) = default;
};

// Rules: what the decoding rules need of the tables.
struct Rules {
  std::uint64_t end = 0;                    // "<|endoftext|>": ends decoding; ids below it are text
  std::uint64_t no_timestamps = 0;          // never chosen
  std::uint64_t timestamp_begin = 0;        // "<|0.00|>": it and every id above it is a timestamp
  std::uint64_t max_initial_timestamp = 0;  // in timestamp steps after timestamp_begin
  std::vector<std::uint64_t> suppress;
  std::vector<std::uint64_t> begin_suppress;

  friend bool operator==(const Rules&, const Rules&) = default;
};

// rules_from: the Rules of a configuration and the ids of "<|endoftext|>" and "<|0.00|>".
Rules rules_from(const GenerationConfig& config, std::uint64_t end, std::uint64_t timestamp_begin);

// parse_token_map: the JSON object `text` of token texts to unsigned 64-bit ids (white space around it
// allowed). Fails with Model "{path}: {reason}": the JSON reader's sentence for text that is not JSON, "the
// token map is not a JSON object", or "the id of {token} is not an unsigned 64-bit integer".
[[nodiscard]] AsrResult<TokenMap> parse_token_map(std::string_view text, std::string_view path);

// read_token_map: parse_token_map of the file at `path`. Fails with Read (the path and "the file does not
// exist", "the file is too large" or "could not read the file"), then as parse_token_map.
[[nodiscard]] AsrResult<TokenMap> read_token_map(const std::filesystem::path& path);

// token_id: the id of `text` in `added` ("added_tokens.json"), else in `vocab`. Fails with Model
// "added_tokens.json has no {text}".
[[nodiscard]] AsrResult<std::uint64_t> token_id(const TokenMap& added, const TokenMap& vocab, std::string_view text);

// parse_generation_config: the four keys of the JSON object `text` (other keys are skipped). Fails with Model
// "{path}: {reason}": the JSON reader's sentence, "the settings are not a JSON object", "missing field `{key}`",
// "duplicate field `{key}`", or "invalid type for `{key}`: expected an unsigned 64-bit integer" (or "... an
// array of unsigned 64-bit integers"), which negative numbers and fractions get too.
[[nodiscard]] AsrResult<GenerationConfig> parse_generation_config(std::string_view text, std::string_view path);

// read_generation_config: parse_generation_config of the file at `path`; a file that cannot be read is a Read
// error with the path.
[[nodiscard]] AsrResult<GenerationConfig> read_generation_config(const std::filesystem::path& path);

// byte_of_char: the byte a character of the byte-level form stands for, or none outside the 256 characters.
std::optional<std::uint8_t> byte_of_char(char32_t c);

// pieces_from_vocab: the decode table: one entry per id up to the largest id of either map (none when both are
// empty). Entry i holds the bytes of vocabulary token i; it stays empty for ids only `added` names, for
// vocabulary texts `added` also names, for "<|endoftext|>" and for ids no map names. Fails with Model "token
// {text} has the id {id}, beyond the {n} tokens of the maps" when an id exceeds the entries of both maps plus
// kTokenIdMargin, and with Model "vocab.json token {text} is not byte-level" for a text with a character outside
// the byte-level form (or one that is not UTF-8).
[[nodiscard]] AsrResult<std::vector<std::string>> pieces_from_vocab(const TokenMap& vocab, const TokenMap& added);

// LanguageToken: a language token's code (its letters) and id.
struct LanguageToken {
  std::string code;
  std::uint64_t id = 0;

  friend bool operator==(const LanguageToken&, const LanguageToken&) = default;
};

// language_token_code: {code, id} when `text` is "<|", two or three letters a to z, "|>"; none otherwise
// ("<|nocaptions|>", "<|EN|>").
std::optional<LanguageToken> language_token_code(std::string_view text, std::uint64_t id);

// languages_of: every language token of `added`, ascending by id.
std::vector<LanguageToken> languages_of(const TokenMap& added);

}  // namespace tavro::asr
