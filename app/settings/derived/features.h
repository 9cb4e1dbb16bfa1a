// Feature switches in effect, from the settings: a switch the user turned on may not apply to the profile.
//
//   if (tavro::app::settings::dub_wanted(settings)) prepare_ducking();
#pragma once

#include "settings/record.h"

namespace tavro::app::settings {

// dub_wanted: a video to dub: the profile "viewing", `viewing_dub` on, no `recording`, and `caption_language`
// not "same".
bool dub_wanted(const Settings& settings);

// boost_wanted: whether a session asks for boosted recognition: `boost_recognition` on, with
// `boost_recognition_consent` given (not 0), outside the profile "viewing".
bool boost_wanted(const Settings& settings);

// screen_capture_hidden: whether the room view and the notes window keep out of screen capture: asked by
// `hide_from_screen_capture`, and always while viewing or while the screen is read for terms or slides (the
// program's own text would be read back).
bool screen_capture_hidden(const Settings& settings);

// ContextFeatures: the meeting-context features in effect.
struct ContextFeatures {
  bool screen_terms = false;       // `screen_terms`, not while viewing
  bool slide_translation = false;  // `slide_translation`, not while viewing, and only with translated captions

  friend bool operator==(const ContextFeatures&, const ContextFeatures&) = default;
};

// context_features: the two switches for these settings.
ContextFeatures context_features(const Settings& settings);

}  // namespace tavro::app::settings
