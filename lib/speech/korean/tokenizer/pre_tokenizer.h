// The pre-tokenizer of the Korean voice: cuts a text into the pieces that byte-pair encoding merges within:
// contractions, words with the one character before them, single digits, runs of punctuation, runs of white
// space. The one file that includes PCRE2.
//
//   auto cutter = TAVRO_TRY(PreTokenizer::compile());
//   cutter.pieces("Hello world");   // {"Hello", " world"}
//
// A compiled pre-tokenizer is read-only: any number of threads may cut with it at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tavro::speech {

// The pattern, exactly as the tokenizer's training used it (110 characters).
inline constexpr std::string_view kPreTokenizerPattern =
    R"re((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)re";

// PreTokenizerLimits: how much work one search may do before the engine gives up on it.
struct PreTokenizerLimits {
  std::uint32_t match_limit = 10'000'000;  // PCRE2's match limit (its own default)
};

class PreTokenizer {
 public:
  // compile: the pattern compiled in UTF mode with Unicode properties, just in time where PCRE2 can. Fails with
  // InvalidInput and PCRE2's message when the pattern does not compile, Internal when PCRE2 has no memory.
  [[nodiscard]] static Result<PreTokenizer> compile(PreTokenizerLimits limits = {});

  PreTokenizer(PreTokenizer&&) noexcept;
  PreTokenizer& operator=(PreTokenizer&&) noexcept;
  ~PreTokenizer();

  // pieces: the matches in `text` (valid UTF-8) from left to right, each search starting where the last match
  // ended; views into `text`. A search the engine gives up on (its match limit, its stack) yields the character
  // at its start as a piece of its own, and the next search starts after it, so no text is lost.
  std::vector<std::string_view> pieces(std::string_view text) const;

 private:
  struct Compiled;
  explicit PreTokenizer(std::unique_ptr<Compiled> compiled);
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace tavro::speech
