// The caption style that windows and phones draw with, from the settings: four words, each one of its known
// values, anything else falling back to the first.
//
//   const tavro::app::settings::CaptionStyle style = tavro::app::settings::caption_style(settings);
//   payload["font"] = style.font;   // "default", "rounded", "legible" or "dyslexic"
#pragma once

#include <string_view>

#include "settings/record.h"

namespace tavro::app::settings {

// CaptionStyle: views of constant texts.
struct CaptionStyle {
  std::string_view font;      // "default", "rounded", "legible" or "dyslexic"
  std::string_view spacing;   // "normal", "wide" or "wider"
  std::string_view contrast;  // "auto", "white" or "yellow"
  std::string_view theme;     // "system", "dark" or "light"

  friend bool operator==(const CaptionStyle&, const CaptionStyle&) = default;
};

// caption_style: `caption_font`, `caption_spacing`, `caption_contrast` and `theme` when each is exactly one of
// its words (case counts: "Rounded" is none), else "default", "normal", "auto" and "system".
CaptionStyle caption_style(const Settings& settings);

}  // namespace tavro::app::settings
