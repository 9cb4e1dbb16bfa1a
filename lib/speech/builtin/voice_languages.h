// The languages of the built-in voice, each with its voices (the default first) and the data files its
// text-to-phoneme reader needs beside the model.
//
//   const VoiceLanguage* spanish = builtin_language("ES_mx");   // code "es"
//   voice_display_name("af_heart");                              // "Heart"
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavro::speech {

struct VoiceLanguage {
  std::string_view code;                     // "en", "es", "ja" or "zh"
  std::span<const std::string_view> voices;  // voice ids, the default first
  std::span<const std::string_view> data;    // files the reader needs in the voice folder
};

// builtin_language: the entry of one of the four languages (en, es, ja, zh) whose code is the tag's primary subtag with
// ASCII letters lower-cased; nullptr for any other language (Korean too: it has a voice of its own).
const VoiceLanguage* builtin_language(std::string_view tag);

// voice_display_name: the id after its first "_" (the whole id without one), with its first character
// upper-cased by the full Unicode mapping; "" when nothing follows the "_". af_heart gives Heart.
std::string voice_display_name(std::string_view id);

}  // namespace tavro::speech
