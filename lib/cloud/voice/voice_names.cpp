/*
 * Turns setting text and language tags into lookup keys and voice ids, with one ASCII character
 * rule deciding which names are kept.
 */
#include "cloud/voice/voice_names.h"

#include <algorithm>

#include "base/unicode.h"

namespace tavro::cloud {
namespace {

// Independent of the locale; bytes outside A–Z pass unchanged, so the UTF-8 bytes of "É" survive.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), ascii_lower);
  return out;
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

// The emptiness test is needed because all_of is true for an empty range.
bool voice_name_usable(std::string_view name) { return !name.empty() && std::ranges::all_of(name, name_char); }

std::map<std::string, std::string> cloud_voices_parse(std::string_view text) {
  std::map<std::string, std::string> voices;
  while (true) {
    // Without a further separator `cut` is npos: the piece is then the whole remainder, and it is
    // still read before the loop ends.
    const std::size_t cut = text.find_first_of(",\n");
    const std::string_view piece = text.substr(0, cut);
    if (const std::size_t equals = piece.find('='); equals != std::string_view::npos) {
      const std::string key = lowered(base::trim_white_space(piece.substr(0, equals)));
      const std::string_view voice = base::trim_white_space(piece.substr(equals + 1));
      if (voice_name_usable(key) && voice_name_usable(voice)) voices[key] = std::string(voice);
    }
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return voices;
}

// Without a separator npos makes substr return the whole tag.
std::string voice_language_key(std::string_view tag) { return lowered(tag.substr(0, tag.find_first_of("-_"))); }

}  // namespace tavro::cloud
