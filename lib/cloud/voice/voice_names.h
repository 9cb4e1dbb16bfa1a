// The names the cloud voice reads and builds: the per-language voices of the `whisper_cloud_voices` setting,
// a caption's language key, and the character rule every voice id must pass before it enters an address.
//
//   auto voices = tavro::cloud::cloud_voices_parse("KO=voiceA, en = voiceB ,junk,fr=a.b");   // en, ko
//   std::string key = tavro::cloud::voice_language_key("zh_Hant");                             // "zh"
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tavro::cloud {

// voice_name_usable: non-empty and only ASCII letters, digits, "-" and "_".
bool voice_name_usable(std::string_view name);

// cloud_voices_parse: the text cut at every "," and line feed; in each piece the first "=" divides the key
// (trimmed of white space, A–Z lowered) from the voice id (trimmed, case kept). A piece without "=", or whose
// key or id is not voice_name_usable, is dropped; of a repeated key the last piece wins.
std::map<std::string, std::string> cloud_voices_parse(std::string_view text);

// voice_language_key: the tag up to its first "-" or "_" (the whole tag without one), A–Z lowered, every other
// character kept.
std::string voice_language_key(std::string_view tag);

}  // namespace tavro::cloud
