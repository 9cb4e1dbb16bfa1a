/*
 * Reduces four settings texts to words from fixed lists; the result views string literals, so it
 * stays valid after `settings` is gone.
 */
#include "settings/caption_style.h"

#include <initializer_list>

namespace tavro::app::settings {
namespace {

// The word among `words` equal to `value`, else the first word.
std::string_view one_of(std::string_view value, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (value == word) return word;
  }
  // `words` must hold at least one word: an empty list has no first element to read.
  return *words.begin();
}

}  // namespace

CaptionStyle caption_style(const Settings& settings) {
  return {.font = one_of(settings.caption_font, {"default", "rounded", "legible", "dyslexic"}),
          .spacing = one_of(settings.caption_spacing, {"normal", "wide", "wider"}),
          .contrast = one_of(settings.caption_contrast, {"auto", "white", "yellow"}),
          .theme = one_of(settings.theme, {"system", "dark", "light"})};
}

}  // namespace tavro::app::settings
