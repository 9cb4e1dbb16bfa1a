// The phones' microphone page and its files: the page's HTML, built for every request from the held template
// with the server's words (the participant's browser picks among the packs it carries), and the script, sheet
// and design tokens the page loads under the key.
//
//   std::string html = phones_page(server, call.by_trusted_name);
//   if (std::optional<PageFile> file = phones_page_file("mic.js")) reply.body = file->bytes;
//
// Every word, the computer's name and the languages go in escaped, in one pass: a word holding "{packs}" stays
// that text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sharing/nearby/page_files.h"

namespace tavro::app::sharing {

struct PhonesServer;

// phones_page: the page of `server`: the room's two languages as buttons (read under the room's lock; none
// while the room has none), the computer's name in bold inside the sends word, the made line for the server's
// translation flag, the theme of its slot, and the certificate warning hidden when the request came by the
// trusted name (the browser showed none then).
std::string phones_page(const PhonesServer& server, bool by_trusted_name);

// phones_page_file: "mic.js" (the page words and page theme scripts joined with the microphone script),
// "mic.css" or "tokens.css"; none for any other route.
std::optional<PageFile> phones_page_file(std::string_view route);

}  // namespace tavro::app::sharing
