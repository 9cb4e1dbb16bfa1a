/*
 * Checks one table of errors against both conversions, so the text and the general error kind of
 * each failure are pinned together.
 */
#include "screen/screen_error.h"

#include <gtest/gtest.h>

namespace tavro::screen {
namespace {

TEST(ScreenError, EachKindHasItsText) {
  struct Case {
    ScreenError error;
    std::string text;
    ErrorKind kind;
  };
  // Unsupported carries an empty detail because its text does not use one.
  const Case cases[] = {
      {{ScreenErrorKind::Unsupported, ""}, "no text recognition on this platform yet", ErrorKind::Unsupported},
      {{ScreenErrorKind::Language, "zh-Hant"},
       "the system's text recognition does not read zh-Hant",
       ErrorKind::Unsupported},
      {{ScreenErrorKind::Capture, "no display"}, "screen capture: no display", ErrorKind::Unavailable},
      {{ScreenErrorKind::Recognition, "image too large"}, "text recognition: image too large", ErrorKind::Internal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.display(), c.text);
    // The general error must carry display()'s text unchanged, prefix included.
    EXPECT_EQ(to_error(c.error).message, c.text);
    EXPECT_EQ(to_error(c.error).kind, c.kind) << c.text;
  }
}

}  // namespace
}  // namespace tavro::screen
