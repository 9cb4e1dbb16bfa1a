// Target-script tests: whether a model's answer is written in the script of the target language, so that
// an answer in the wrong language is asked again instead of shown.
//
//   written_in_korean("회의는 3시에 시작해요");  // true: any Hangul passes
//   written_in_korean("Let's move on now");      // false: four words of Latin letters
//   written_in_korean("Google Meet");            // true: a name of at most two words passes
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <string_view>

namespace tavro::translate {

// ScriptTest: a test that a text is written in a language's script (the packs' `written_in_target`).
using ScriptTest = bool (*)(std::string_view text);

// written_in_latin: no foreign letter: every Alphabetic character from U+00AA up lies in U+00C0..U+024F
// (é, ñ, ü, ł pass; ª, º, Latin Extended Additional, Greek, Cyrillic, kana, Han, Hangul fail). An empty
// text passes.
bool written_in_latin(std::string_view text);

// few_latin_words: no foreign letter, and fewer than three of the white-space separated pieces hold a
// letter (names, codes and numbers).
bool few_latin_words(std::string_view text);

// written_in_korean: any Hangul (syllables, jamo, compatibility jamo), else few_latin_words.
bool written_in_korean(std::string_view text);

// written_in_chinese: no Hangul and no kana; then any Han passes; else few_latin_words.
bool written_in_chinese(std::string_view text);

// written_in_japanese: no Hangul; then any kana passes; Han passes unless the text uses one of 51
// simplified-only characters (们, 这, 说 ...); else few_latin_words.
bool written_in_japanese(std::string_view text);

}  // namespace tavro::translate
