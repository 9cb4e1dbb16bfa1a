// The files of the nearby share's pages, held in the program (web/sharing/, and the desktop pages' own
// tokens sheet and caption faces): the two templates, and the sheets and scripts each mode serves under its base path.
// A joined script is its pieces in order, one empty line between two. Made on first use and held read-only; any thread.
//
//   if (std::optional<PageFile> file = page_file("viewer.js", /*talk=*/false)) reply.body = file->bytes;
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavro::app::sharing {

struct PageFile {
  std::string_view bytes;
  std::string_view content_type;
};

// page_file: the static file `route` of a talk's share (`talk`) or a meeting's: "tokens.css" in both,
// "viewer.css", "viewer.js" and "confirmation-viewer.js" in a meeting, "listener.css" and "listener.js" in a talk;
// none for any other route.
std::optional<PageFile> page_file(std::string_view route, bool talk);

// page_embedded_text: an embedded file's bytes as text.
std::string_view page_embedded_text(std::span<const std::uint8_t> bytes);

// page_tokens_css: the desktop pages' design tokens sheet, which every shared page loads as "tokens.css".
std::string_view page_tokens_css();

// page_caption_faces: the @font-face rules of the desktop's caption look (`look_css`, shared/look.css) as a share
// serves them: each font file from "fonts/" under the share's path rather than "../fonts/", and shown with
// font-display swap, so that a phone on a slow network reads the captions in its own face until the file
// arrives. A short comment first; nothing but the faces.
std::string page_caption_faces(std::string_view look_css);

// page_files_joined: the served file made of `pieces` in order, each ended by a line break, one empty line
// between two (so that each script's last statement ends before the next begins).
std::string page_files_joined(std::initializer_list<std::string_view> pieces);

// The templates, with their placeholders.
std::string_view viewer_template();
std::string_view listener_template();

}  // namespace tavro::app::sharing
