/*
 * Compiles a regular expression once and runs it over UTF-8 text, giving byte offsets. The
 * constructor fills code_, the searches only read it, and the destructor frees it. Each search
 * creates its own match data, which is what lets threads share one pattern. A null code_ or failed
 * match data ends a search early with an empty result.
 */
#include "speakers/internal/pattern.h"

// Has to stand before the include: pcre2.h maps its generic names to the 8-bit functions by this
// width.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace tavro::speakers::internal {
namespace {

pcre2_code* as_code(void* code) { return static_cast<pcre2_code*>(code); }

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

Pattern::Pattern(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP, &error,
                        &offset, nullptr);
}

Pattern::~Pattern() { pcre2_code_free(as_code(code_)); }

std::vector<Match> Pattern::all(std::string_view text) const {
  std::vector<Match> matches;
  if (code_ == nullptr) return matches;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(as_code(code_), nullptr));
  if (!data) return matches;
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::size_t start = 0;
  std::uint32_t options = 0;
  // PCRE2 checks the whole subject's UTF-8 on every call: once is enough (a long line has many matches).
  std::uint32_t checked = 0;
  // The end itself is a valid start, since an empty match can stand there; an empty text is
  // therefore still searched once.
  while (start <= text.size()) {
    const int rc = pcre2_match(as_code(code_), subject, text.size(), start, options | checked, data.get(), nullptr);
    checked = PCRE2_NO_UTF_CHECK;
    // After an empty match the search is repeated at the same place for a non-empty one. With "a*"
    // on "baab" the matches are [0,0), [1,3), [3,3) and [4,4).
    if (rc == PCRE2_ERROR_NOMATCH && options != 0) {
      // An empty match stood here: step one character on and search again normally.
      options = 0;
      // Continuation bytes are skipped as well, because with the UTF check off PCRE2 requires
      // start to be on a character boundary.
      ++start;
      while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
      continue;
    }
    if (rc < 0) break;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const std::uint32_t pairs = pcre2_get_ovector_count(data.get());
    Match match;
    match.groups.resize(pairs);
    // rc is one more than the highest group that was set; later groups stay nullopt.
    for (std::uint32_t i = 0; i < pairs && i < static_cast<std::uint32_t>(rc); ++i) {
      // With "(a)|(b)" on "b", group 1 is unset although rc is 3.
      if (ovector[2 * i] == PCRE2_UNSET) continue;
      match.groups[i] = Span{ovector[2 * i], ovector[2 * i + 1]};
    }
    // Copied out before the match is moved into the list.
    const Span whole = *match.groups[0];
    matches.push_back(std::move(match));
    start = whole.end;
    options = whole.begin == whole.end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
  return matches;
}

bool Pattern::found(std::string_view text) const {
  if (code_ == nullptr) return false;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(as_code(code_), nullptr));
  if (!data) return false;
  return pcre2_match(as_code(code_), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(),
                     nullptr) >= 0;
}

}  // namespace tavro::speakers::internal
