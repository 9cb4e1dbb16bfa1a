#include "privacy/personal_follower.h"

#include "privacy/personal.h"

namespace tavro::app::privacy {

core::EventFollower masking_follower() {
  return {.name = "personal_masking",
          .follow =
              [](core::EventPass& pass) { pass.masked = personal_masked(pass.payload, pass.settings->mask_personal); },
          .scripted = true};
}

}  // namespace tavro::app::privacy
