// The Korean voice's text tokenizer: byte-level byte-pair encoding driven by the model folder's "vocab.json" and
// "merges.txt". A text is normalised to NFC, cut into pieces, each piece written in the byte alphabet
// ("speech/korean/tokenizer/byte_table.h") and merged, and each merged part looked up in the vocabulary.
//
//   auto tokenizer = tokenizer_load(folder);        // SpeechError "vocab.json: the JSON text is not valid"
//   if (!tokenizer) return std::unexpected(tokenizer.error());
//   std::vector<std::int64_t> ids = tokenizer_encode(*tokenizer, "네, 알겠습니다.");
//
// Built once per loaded model set and never changed afterwards: any thread may encode with it, without a lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "speech/korean/tokenizer/pre_tokenizer.h"
#include "speech/korean/tokenizer/tables.h"
#include "speech/speech_error.h"

namespace tavro::speech {

// KoreanTokenizer: the compiled pre-tokenizer, the vocabulary and the merge ranks. Movable, not copyable.
struct KoreanTokenizer {
  PreTokenizer pre_tokenizer;
  Vocabulary vocabulary;
  MergeRanks merge_ranks;
};

// tokenizer_build: the tokenizer of a vocabulary text ("vocab.json") and a merges text ("merges.txt"). Fails
// with InvalidInput and the texts of vocabulary_parse and merge_ranks_parse ("speech/korean/tokenizer/tables.h"),
// the vocabulary checked first, or with the error of PreTokenizer::compile. `limits` is for tests.
[[nodiscard]] Result<KoreanTokenizer> tokenizer_build(std::string_view vocabulary, std::string_view merges,
                                                      PreTokenizerLimits limits = {});

// tokenizer_load: reads "vocab.json", then "merges.txt", from `folder` and builds the tokenizer. Fails with a
// Synthesis SpeechError: "{}: {}" with the file's full path and what went wrong ("the file does not exist",
// "could not read the file", "the file is too large", "the file is not valid utf-8"), "merges.txt" not read when
// "vocab.json" failed; or a build error's text unchanged.
[[nodiscard]] SpeechResult<KoreanTokenizer> tokenizer_load(const std::filesystem::path& folder);

// tokenizer_encode: the token identifiers of `text` (any bytes: invalid UTF-8 is repaired first), in order; a
// merged part without a vocabulary entry is left out, so the result may be empty. Never fails.
std::vector<std::int64_t> tokenizer_encode(const KoreanTokenizer& tokenizer, std::string_view text);

}  // namespace tavro::speech
