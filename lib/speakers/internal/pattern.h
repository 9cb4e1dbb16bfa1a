// A regular expression compiled once with PCRE2 in UTF mode with Unicode properties (\b, \w and \s are Unicode's),
// and its matches over a UTF-8 text, left to right. The one file that includes PCRE2.
//
//   static const Pattern words("[A-Za-z][A-Za-z'’\\-]*");
//   for (const Match& m : words.all(line)) use(m.group(line, 0));
//
// A compiled pattern is shared, read-only, by every thread; each search has its own match data.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tavro::speakers::internal {

// Span: a part of the searched text, as byte offsets [begin, end).
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;

  std::string_view of(std::string_view text) const { return text.substr(begin, end - begin); }
};

// Match: the whole match (group 0) and each capture group, nullopt for a group that took no part.
struct Match {
  std::vector<std::optional<Span>> groups;

  std::optional<std::string_view> group(std::string_view text, std::size_t index) const {
    if (index >= groups.size() || !groups[index]) return std::nullopt;
    return groups[index]->of(text);
  }
};

class Pattern {
 public:
  // Pattern: compiles `pattern`. The patterns of this library are fixed and compile; one that does not matches
  // nothing (and is caught by the tests).
  explicit Pattern(std::string_view pattern);
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  ~Pattern();

  bool valid() const { return code_ != nullptr; }

  // all: every non-overlapping match in `text`, left to right. `text` must be valid UTF-8 (callers repair it
  // first); invalid text, or a search that hits PCRE2's limits, ends the list where it stopped.
  std::vector<Match> all(std::string_view text) const;

  // found: whether the pattern matches anywhere in `text`.
  bool found(std::string_view text) const;

 private:
  void* code_ = nullptr;
};

}  // namespace tavro::speakers::internal
