// Sharing a saved meeting's Markdown: the file written into the share folder (which then holds only it), and
// the desktop's share sheet shown over the calling window with the title, the text and that file.
//
//   saved_notes_share_name("  Q3: plan?.md ");   // "Q3- plan-.md"
//   TAVRO_TRY(saved_notes_share(app, call.window, {.title = "Weekly", .name = "Weekly.md", .text = markdown}));
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/files.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::meeting {

// kShareNotShown: the sheet's work never ran on the user interface thread (the program is closing).
inline constexpr std::string_view kShareNotShown = "the share sheet could not be shown";
// kShareNameless: the name of a share whose proposed name leaves nothing.
inline constexpr std::string_view kShareNameless = "Tavro";

// saved_notes_share_name: the file name of a share: `name` trimmed of white space, every ".md" at its end
// removed (an upper-case ".MD" stays), made file_name_safe, trimmed again, full stops removed at both ends,
// kShareNameless when nothing is left; then ".md".
std::string saved_notes_share_name(std::string_view name);

// saved_notes_share_file: empties the share folder (a failure ignored), makes it again (only the user's; that
// failure is the error) and writes `text` whole into saved_notes_share_name(name) there; the file's path.
[[nodiscard]] Result<std::filesystem::path> saved_notes_share_file(const base::UserFolders& folders,
                                                                   std::string_view name, std::string_view text);

struct ShareRequest {
  std::string title;
  std::string name;  // the file name the page proposes
  std::string text;  // the Markdown
};

// saved_notes_share: the share file, the sheet's payload (prepared here, on a worker), then the sheet shown over
// the window `window` on the user interface thread (App::post_to_ui), its outcome coming back over a channel.
// Fails with Unsupported kNoShareSheet without a share sheet, with the share file's or the window's error,
// with the sheet's error text, or with Unavailable kShareNotShown when the work was dropped. Blocks: a worker's
// call, never the user interface thread's.
[[nodiscard]] Result<void> saved_notes_share(core::App& app, std::string_view window, const ShareRequest& request);

}  // namespace tavro::app::meeting
