// Japanese numbers read as hiragana words, the way the Japanese reader speaks the digits it cuts out of a
// text instead of asking the dictionary. Long vowels are written with ー (じゅー, きゅー, ちょー); kana_to_ipa
// later turns the words into IPA.
//
//   number_reading("12345");      // "いちまんにせんさんびゃくよんじゅーご"
//   number_reading("10000000");   // "いっせんまん"
//   number_reading("3.14");       // "さんてんいちよん"
//   digits_reading("2024");       // "にぜろによん"
//
// Pure: text in, text out.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tavro::speech {

// The word of each digit, 0 to 9.
inline constexpr std::array<std::string_view, 10> kJapaneseDigitWords{
    "ぜろ", "いち", "に", "さん", "よん", "ご", "ろく", "なな", "はち", "きゅー",
};

// The unit of each four-digit group counted from the right: none, まん, おく, ちょー.
inline constexpr std::array<std::string_view, 4> kJapaneseGroupUnits{"", "まん", "おく", "ちょー"};

// number_reading: the words of a number run (ASCII digits, with ',' and '.' between digits). Commas are
// dropped; the part before the first '.' is the integer, read in groups of four digits with まん, おく and
// ちょー (a group of 0 writes nothing, not even its unit; the value 0 is ぜろ), or digit by digit when it has
// more than 16 digits; a fraction after the '.' is read てん and its digits one by one, a further '.' as
// てん again. An integer part that holds anything but digits is read digit by digit, its other characters
// silent.
std::string number_reading(std::string_view number);

// digits_reading: the digit word of each ASCII digit of `digits`, concatenated; other characters write
// nothing.
std::string digits_reading(std::string_view digits);

}  // namespace tavro::speech
