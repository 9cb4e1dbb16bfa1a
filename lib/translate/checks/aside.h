// Asides: a recognized line that is only a backchannel ("yeah", "네", "はい", "嗯") is not worth a
// translation of its own: the live engine does not join it to its neighbour, does not count it as an
// unfinished line and passes over it when it looks for the first line worth translating.
//
//   aside_check("Yeah, yeah.", "en");   // true
//   aside_check("okay so", "en");       // false: "so" is no aside word
//   aside_check("はい、はい。", "ja");    // true: はい twice
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// aside_check: whether `text` is only an aside in `language` (a code such as "en", "ko-KR", "zh_Hant" or
// "yue"; its primary subtag chooses the list). Japanese, Chinese and Cantonese ("yue") lines are compared
// by characters (aside_by_characters), English, Korean, Spanish, French and German lines by words
// (aside_by_words; English also accepts the pairs "i see", "got it", "of course" ...). False for every
// other language and for a text without letters or digits.
bool aside_check(std::string_view text, std::string_view language);

// aside_by_characters: the letters and digits of `text` (case kept) equal an entry of `list`, or do once
// repeated characters are dropped, or are one entry repeated two or three times.
bool aside_by_characters(std::string_view text, std::span<const std::string_view> list);

// aside_by_words: `text` has one to four words (aside_word_split) and each is an entry of `list` (as
// written or once repeated characters are dropped) or, with `pairs` (two words each, flattened), starts a
// pair with the next word.
bool aside_by_words(std::string_view text, std::span<const std::string_view> list,
                    std::span<const std::string_view> pairs);

// drop_repeated_chars: `text` without every character equal to the one just before it ("yeahhh" ->
// "yeah", "네네" -> "네"); case is kept.
std::string drop_repeated_chars(std::string_view text);

// aside_word_split: `text` cut at every character that is no letter or digit, "'", "-" or "’"; each piece
// trimmed of those three marks, "’" inside written as "'", lower-cased; no empty pieces.
std::vector<std::string> aside_word_split(std::string_view text);

}  // namespace tavro::translate
