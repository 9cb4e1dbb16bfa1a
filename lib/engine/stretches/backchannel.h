// Backchannels and unsure words: short acknowledgements ("yeah", "mm-hmm", "네") are not real lines, and the
// words of a line that the recognizer was unsure of travel with it, so that the notes can leave out a line
// built on guesses and the pages can mark those words.
//
//   is_backchannel("Yeah, sure.");                        // true
//   cjk_char_count("東京タワー sales");                    // 4: five CJK characters count 3, a Latin word 1
//   backchannel_line(words, words.size(), text);          // the unsure words of the line, or none
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::engine {

// The token score below which a word of a line counts as unsure.
inline constexpr float kUnsureWordScore = -0.5f;

// is_backchannel: whether every word of `text` is a built-in backchannel entry (40 English, 40 Korean, some of
// two words). Words are the runs of letters, digits, "-" and "'", trimmed of "-" and "'" and lower-cased; a
// word and the next one are stepped over together when the two joined by a space are an entry, else the
// word alone must be one. A text without words is none.
bool is_backchannel(std::string_view text);

// cjk_char_count: how long `text` is in word units: for each piece between white space, half its CJK
// characters (kana, CJK ideographs, halfwidth katakana; not Hangul) rounded up, and 1 more when it holds a
// letter or digit that is not CJK. So a Hangul or Latin word counts 1 and two CJK characters count 1.
std::size_t cjk_char_count(std::string_view text);

// word_not_lone_letter: false only for a word of exactly one letter that is not CJK ("a", "가"); true for
// every other word, an empty one, a lone digit and a lone CJK character included.
bool word_not_lone_letter(std::string_view word);

// backchannel_line: the unsure words of a line: the distinct words among the first `n` of `words` whose
// lowest token score is below kUnsureWordScore, trimmed to their letters and digits, lone letters left out.
// Empty when those words do not spell exactly `text` (another recognizer chose the text), when the text is
// shorter than 2 word units, or when it is only a backchannel.
std::vector<std::string> backchannel_line(std::span<const asr::TimedWord> words, std::size_t n, std::string_view text);

}  // namespace tavro::engine
