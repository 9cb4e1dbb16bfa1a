// Opener: hands an address or a file to the user's desktop (the default browser, mail program or viewer).
//
// The shell implements it over QDesktopServices (xdg-open); tests use the recording fake
// ("core/testing/fake_opener.h"). Callers decide what may be opened: addresses and paths that come from a page
// are checked where they enter, never here. Any thread.
//
//   (void)app.opener().open_url("https://example.org/help");
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace tavro::app::core {

class Opener {
 public:
  virtual ~Opener() = default;

  // open_url: opens the address with the desktop's handler. Fails with Unavailable "the desktop could not
  // open it" when no handler took it.
  [[nodiscard]] virtual Result<void> open_url(std::string_view url) = 0;
  // open_path: opens the file or folder with the desktop's handler; the same failure.
  [[nodiscard]] virtual Result<void> open_path(const std::filesystem::path& path) = 0;
};

}  // namespace tavro::app::core
