/*
 * Compiles the splitting pattern once with PCRE2 and then walks a text with it, search by search,
 * collecting views of the matches. The compiled code and the match context live together behind
 * one pointer and are only read while cutting; what a search writes goes into match data made for
 * each call. A failed search costs one character and not the rest of the text, except when the
 * first search finds invalid UTF-8.
 */
#include "speech/korean/tokenizer/pre_tokenizer.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <string>

#include "base/text.h"

namespace tavro::speech {

// Owns both PCRE2 handles. Copying is deleted because two owners would free the same handles
// twice. Either handle may still be null when compile returns early, and PCRE2's free functions
// accept null.
struct PreTokenizer::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;

  Compiled() = default;
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
  ~Compiled() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

std::string pcre2_message(int code) {
  std::array<PCRE2_UCHAR, 256> buffer{};
  const int length = pcre2_get_error_message(code, buffer.data(), buffer.size());
  // A negative length is PCRE2's own error code, so the fixed sentence stands in for the message.
  if (length < 0) return "the pattern does not compile";
  return {reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length)};
}

}  // namespace

// The special members are defined here because unique_ptr needs the complete Compiled to delete
// it. A moved-from PreTokenizer holds null and must not be asked for pieces.
PreTokenizer::PreTokenizer(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
PreTokenizer::PreTokenizer(PreTokenizer&&) noexcept = default;
PreTokenizer& PreTokenizer::operator=(PreTokenizer&&) noexcept = default;
PreTokenizer::~PreTokenizer() = default;

Result<PreTokenizer> PreTokenizer::compile(PreTokenizerLimits limits) {
  // Owned from the start, so each early return below frees what was already made.
  auto compiled = std::make_unique<Compiled>();
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPreTokenizerPattern.data()), kPreTokenizerPattern.size(),
                                 PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  if (compiled->code == nullptr) return fail(ErrorKind::InvalidInput, pcre2_message(error));
  // Without a JIT (some platforms, some builds) the interpreter gives the same matches.
  (void)pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);
  compiled->context = pcre2_match_context_create(nullptr);
  if (compiled->context == nullptr) return fail(ErrorKind::Internal, "PCRE2 has no memory for a match context");
  // The limit counts for each pcre2_match call, not for a whole text.
  pcre2_set_match_limit(compiled->context, limits.match_limit);
  return PreTokenizer(std::move(compiled));
}

std::vector<std::string_view> PreTokenizer::pieces(std::string_view text) const {
  std::vector<std::string_view> out;
  // Each call has its own match data, since a search writes its offsets there; sharing it would
  // let threads overwrite each other's results.
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(compiled_->code, nullptr));
  if (!data) return out;
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  // PCRE2 would check the whole text's UTF-8 on every search: once is enough.
  std::uint32_t checked = 0;
  // `start` must stay on a character boundary, because later searches skip the UTF-8 check. Both
  // ways of advancing it move by whole characters.
  std::size_t start = 0;
  while (start < text.size()) {
    const int rc = pcre2_match(compiled_->code, subject, text.size(), start, checked, data.get(), compiled_->context);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) {
      // PCRE2's error codes are negative, so ERR1 is the upper bound and ERR21 the lower. Invalid
      // text ends the cut with no pieces.
      if (checked == 0 && rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) break;
      // The engine gave up here: its character stands alone and the search goes on behind it.
      const std::size_t size = std::max<std::size_t>(base::next_code_point(text, start).size, 1);
      out.push_back(text.substr(start, size));
      start += size;
      checked = PCRE2_NO_UTF_CHECK;
      continue;
    }
    checked = PCRE2_NO_UTF_CHECK;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const std::size_t begin = ovector[0];
    const std::size_t end = ovector[1];
    if (end <= start) break;  // the pattern never matches empty text; a guard against looping
    out.push_back(text.substr(begin, end - begin));
    start = end;
  }
  return out;
}

}  // namespace tavro::speech
