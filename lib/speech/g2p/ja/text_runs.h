// The first stage of the Japanese reader: the text normalised, then cut into number runs, which the reader
// reads itself, and text runs, which go to the analyser.
//
//   japanese_normalize("３〜５人");       // "3から5人"
//   japanese_runs("3から5人");           // {number "3"}, {text "から"}, {number "5"}, {text "人"}
//   japanese_runs("1,000円と.5");        // {number "1,000"}, {text "円と."}, {number "5"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro::speech {

// japanese_normalize: `text` (any bytes: invalid UTF-8 is repaired as U+FFFD) with the ideographic space
// U+3000 made a space, 〜 and ～ made から where a digit (0 to 9 or ０ to ９) follows them, and the
// full-width Latin letters, digits, ％ and ． made ASCII; everything else unchanged.
std::string japanese_normalize(std::string_view text);

// TextRun: a maximal run of number characters (ASCII digits, and ',' or '.' with a digit right before and
// after it) or of other characters.
struct TextRun {
  bool number = false;
  std::string text;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// japanese_runs: the runs of a normalised text, in order; none for the empty text.
std::vector<TextRun> japanese_runs(std::string_view normalized);

}  // namespace tavro::speech
