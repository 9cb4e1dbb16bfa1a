/*
 * Builds the tokenizer from two texts or from a model folder, and turns text into token
 * identifiers. Loading reads both files, checks their encoding and passes the texts on to the
 * build step. Encoding runs as a chain: normalise, cut, rewrite each piece in the byte alphabet,
 * merge, look up.
 */
#include "speech/korean/tokenizer/tokenizer.h"

#include <string>

#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "speech/korean/tokenizer/byte_table.h"
#include "speech/korean/tokenizer/merge.h"

namespace tavro::speech {
namespace {

SpeechResult<std::string> read_text(const std::filesystem::path& path) {
  auto text = base::read_file(path, kTokenizerFileLimit);
  if (!text) return std::unexpected(SpeechError::synthesis(path.string() + ": " + text.error().message));
  // Checked here so that the error names the file's path; errors from the build step carry no
  // path.
  if (!base::is_valid_utf8(*text)) {
    return std::unexpected(SpeechError::synthesis(path.string() + ": the file is not valid utf-8"));
  }
  return std::move(*text);
}

}  // namespace

Result<KoreanTokenizer> tokenizer_build(std::string_view vocabulary, std::string_view merges,
                                        PreTokenizerLimits limits) {
  Vocabulary table = TAVRO_TRY(vocabulary_parse(vocabulary));
  MergeRanks ranks = TAVRO_TRY(merge_ranks_parse(merges));
  PreTokenizer pre_tokenizer = TAVRO_TRY(PreTokenizer::compile(limits));
  return KoreanTokenizer{std::move(pre_tokenizer), std::move(table), std::move(ranks)};
}

SpeechResult<KoreanTokenizer> tokenizer_load(const std::filesystem::path& folder) {
  auto vocabulary = read_text(folder / "vocab.json");
  if (!vocabulary) return std::unexpected(vocabulary.error());
  auto merges = read_text(folder / "merges.txt");
  if (!merges) return std::unexpected(merges.error());
  auto built = tokenizer_build(*vocabulary, *merges);
  if (!built) return std::unexpected(synthesis_error_from(built.error()));
  return std::move(*built);
}

std::vector<std::int64_t> tokenizer_encode(const KoreanTokenizer& tokenizer, std::string_view text) {
  std::vector<std::int64_t> ids;
  // With no entries no part could be found, so the work is skipped.
  if (tokenizer.vocabulary.empty()) return ids;
  // Kept in a local variable because the matches below are views into it.
  const std::string normal = base::normalize(text, base::NormalForm::Nfc);
  const ByteTable& bytes = byte_table();
  // One buffer serves all matches. The merged parts are views into it, so they must be looked up
  // before the next match clears it.
  std::string piece;
  for (std::string_view match : tokenizer.pre_tokenizer.pieces(normal)) {
    piece.clear();
    // Where char is signed, bytes from 0x80 up would be negative indexes without the cast.
    for (const char c : match) piece += bytes[static_cast<unsigned char>(c)];
    for (std::string_view part : bpe_merge(piece, tokenizer.merge_ranks)) {
      const auto found = tokenizer.vocabulary.find(part);
      if (found != tokenizer.vocabulary.end()) ids.push_back(found->second);
    }
  }
  return ids;
}

}  // namespace tavro::speech
