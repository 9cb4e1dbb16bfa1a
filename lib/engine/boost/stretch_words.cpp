/*
 * Turns the cloud's pieces into the forms the engine uses: a language by vote, words timed within
 * a stretch, and plain text. Pieces with a span keep their own start and spacing, while those
 * without one are split at white space and given estimated times. Stretch times are seconds from
 * the stretch's start at 16000 samples a second.
 */
#include "engine/boost/stretch_words.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::engine {
namespace {

constexpr float kRate = 16000.0f;
constexpr float kUnspannedLead = 0.6f;  // a piece without a span ends this long before its `at`

// Counts letters and digits by code point, so punctuation, spaces and invalid bytes add nothing to
// a language's weight.
std::size_t alphanumeric_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    // A size of zero would never move `at` forward, so the loop has to end here.
    if (cp.size == 0) break;
    if (cp.valid && (base::is_letter(cp.value) || base::is_digit(cp.value))) ++count;
    at += cp.size;
  }
  return count;
}

bool starts_with_white_space(std::string_view text) {
  const base::CodePoint cp = base::next_code_point(text, 0);
  return cp.valid && base::is_white_space(cp.value);
}

// white_space_words: `text` split at runs of white space.
std::vector<std::string> white_space_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (cp.size == 0) break;
    if (cp.valid && base::is_white_space(cp.value)) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word.append(text.substr(at, cp.size));
    }
    at += cp.size;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// seconds_from: where session position `at` lies from `position`, negative before it.
float seconds_from(std::uint64_t at, std::uint64_t position) {
  // The positions are unsigned, so the smaller is taken from the larger and the sign added
  // afterwards. Position 8000 seen from 16000 gives -0.5 s.
  const double samples = at >= position ? static_cast<double>(at - position) : -static_cast<double>(position - at);
  return static_cast<float>(samples) / kRate;
}

}  // namespace

// Adds up letters and digits per base language and returns the largest total. Pieces without a
// language do not vote, and the result is empty when nothing was counted.
std::optional<std::string> cloud_language_vote(std::span<const cloud::Piece> pieces) {
  std::vector<std::pair<std::string, std::size_t>> totals;  // in first appearance
  for (const cloud::Piece& piece : pieces) {
    if (!piece.language) continue;
    std::string code = asr::language_base(*piece.language);
    const std::size_t count = alphanumeric_count(piece.text);
    auto found = std::find_if(totals.begin(), totals.end(), [&](const auto& total) { return total.first == code; });
    if (found == totals.end()) {
      totals.emplace_back(std::move(code), count);
    } else {
      found->second += count;
    }
  }
  std::optional<std::string> winner;
  std::size_t best = 0;
  for (const auto& [code, total] : totals) {
    // On a tie the language that appeared later wins: ko with 5 and then en with 5 gives en.
    if (total > 0 && total >= best) {
      best = total;
      winner = code;
    }
  }
  return winner;
}

std::vector<asr::TimedWord> cloud_stretch_words(std::span<const cloud::Piece> pieces, std::uint64_t position,
                                                std::uint64_t samples) {
  const float t = static_cast<float>(samples) / kRate;
  float o = 0.0f;
  std::vector<asr::TimedWord> words;
  for (const cloud::Piece& piece : pieces) {
    if (piece.span) {
      // `o` is the latest time reached. Clamping between it and the stretch's length `t` keeps
      // starts from running backwards or past the end, and `o` never exceeds `t`, as clamp
      // requires.
      o = std::clamp(seconds_from(piece.span->first, position), o, t);
      std::string text = piece.text;
      if (words.empty() && !starts_with_white_space(text)) text.insert(text.begin(), ' ');
      words.push_back({.text = std::move(text), .start = o});
      continue;
    }
    const std::vector<std::string> split = white_space_words(piece.text);
    // The estimated end may not fall before `o` or after `t`, so a piece that arrives very early
    // gets all its words at `o`.
    const float end = std::min(std::max(seconds_from(piece.at, position) - kUnspannedLead, o), t);
    const float k = static_cast<float>(split.size());
    // Without leading white space the first part continues the previous word and gets no space,
    // except at the start of the stretch.
    const bool apart = starts_with_white_space(piece.text) || words.empty();
    for (std::size_t i = 0; i < split.size(); ++i) {
      const bool spaced = i > 0 || apart;
      // Words are spread evenly and the last lands on `end`. With `o` 0, a piece 25600 samples in
      // ends at 1.6 - 0.6 = 1.0 s, so in a 2 s stretch its two words start at 0.5 and 1.0. A blank
      // piece makes k zero, but then the loop does not run.
      words.push_back(
          {.text = spaced ? " " + split[i] : split[i], .start = o + static_cast<float>(i + 1) * (end - o) / k});
    }
    o = end;
  }
  return words;
}

std::string cloud_pieces_text(std::span<const cloud::Piece> pieces) {
  std::string joined;
  for (const cloud::Piece& piece : pieces) {
    // Only pieces without a span get a separating space; a piece with one may continue a word, so
    // its text is joined as it stands.
    if (!piece.span && !joined.empty() && !starts_with_white_space(piece.text)) joined.push_back(' ');
    joined.append(piece.text);
  }
  return std::string(base::trim_white_space(joined));
}

}  // namespace tavro::engine
