// Clipboard: the system clipboard as the plain code sees it.
//
// The shell implements it over the Qt clipboard on the user interface thread ("ui/clipboard.h"); tests use the
// recording fake ("core/testing/fake_clipboard.h"). Any thread: a call from another thread waits for the user
// interface thread.
//
//   TAVRO_TRY(app.clipboard().clipboard_write_text(markdown));   // the user's Copy button
#pragma once

#include <string_view>

#include "base/error.h"

namespace tavro::app::core {

// The failure when the program has no clipboard (a shell without one) or it could not take the text.
inline constexpr std::string_view kNoClipboard = "the clipboard could not be used";

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // clipboard_write_text: puts `text` (UTF-8) on the clipboard as plain text, an ordinary copy that clipboard
  // managers keep in their history. Fails with Unavailable kNoClipboard, or the shell's error text.
  [[nodiscard]] virtual Result<void> clipboard_write_text(std::string_view text) = 0;
};

}  // namespace tavro::app::core
