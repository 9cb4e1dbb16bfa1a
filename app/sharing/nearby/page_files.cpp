#include "sharing/nearby/page_files.h"

#include <span>
#include <string>
#include <utility>

#include "assets/asset_map.h"
#include "embedded/sharing_confirmation_viewer_js.h"
#include "embedded/sharing_listener_css.h"
#include "embedded/sharing_listener_html.h"
#include "embedded/sharing_listener_js.h"
#include "embedded/sharing_page_poll_js.h"
#include "embedded/sharing_page_theme_js.h"
#include "embedded/sharing_page_words_js.h"
#include "embedded/sharing_share_look_css.h"
#include "embedded/sharing_viewer_css.h"
#include "embedded/sharing_viewer_html.h"
#include "embedded/sharing_viewer_js.h"
#include "embedded/web_assets.h"
#include "net/reply.h"

namespace tavro::app::sharing {
namespace {

std::string_view text_of(std::span<const std::uint8_t> bytes) { return page_embedded_text(bytes); }

struct Files {
  std::string viewer_js =
      page_files_joined({text_of(embedded::sharing_page_theme_js()), text_of(embedded::sharing_page_poll_js()),
                         text_of(embedded::sharing_viewer_js())});
  std::string listener_js =
      page_files_joined({text_of(embedded::sharing_page_words_js()), text_of(embedded::sharing_page_theme_js()),
                         text_of(embedded::sharing_page_poll_js()), text_of(embedded::sharing_listener_js())});
  // Each page sheet carries the desktop's caption faces and the share's caption rules after its own.
  std::string faces = page_caption_faces(assets::asset_bytes(embedded::web_assets(), "/shared/look.css").value_or(""));
  std::string viewer_css =
      page_files_joined({text_of(embedded::sharing_viewer_css()), faces, text_of(embedded::sharing_share_look_css())});
  std::string listener_css = page_files_joined(
      {text_of(embedded::sharing_listener_css()), faces, text_of(embedded::sharing_share_look_css())});
  std::string confirmation_js = page_files_joined(
      {text_of(embedded::sharing_page_words_js()), text_of(embedded::sharing_confirmation_viewer_js())});
};

const Files& files() {
  static const Files held;
  return held;
}

}  // namespace

std::optional<PageFile> page_file(std::string_view route, bool talk) {
  const Files& f = files();
  if (route == "tokens.css") return PageFile{page_tokens_css(), net::kCssType};
  if (talk) {
    if (route == "listener.css") return PageFile{f.listener_css, net::kCssType};
    if (route == "listener.js") return PageFile{f.listener_js, net::kScriptType};
  } else {
    if (route == "viewer.css") return PageFile{f.viewer_css, net::kCssType};
    if (route == "viewer.js") return PageFile{f.viewer_js, net::kScriptType};
    if (route == "confirmation-viewer.js") return PageFile{f.confirmation_js, net::kScriptType};
  }
  return std::nullopt;
}

std::string_view page_embedded_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view page_tokens_css() {
  static const std::string held = assets::asset_bytes(embedded::web_assets(), "/shared/tokens.css").value_or("");
  return held;
}

std::string page_caption_faces(std::string_view look_css) {
  constexpr std::string_view kFace = "@font-face";
  std::string out =
      "/* The caption faces of the desktop's look, fetched from fonts/ under the share's path; the text shows in\n"
      "   the device's face until they arrive. */\n";
  for (std::size_t at = look_css.find(kFace); at != std::string_view::npos; at = look_css.find(kFace, at)) {
    const std::size_t end = look_css.find('}', at);
    if (end == std::string_view::npos) break;
    std::string face(look_css.substr(at, end + 1 - at));
    at = end + 1;
    for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"url(\"../fonts/", "url(\"fonts/"},
                                   {"font-display: block;", "font-display: swap;"}}) {
      for (std::size_t hit = face.find(from); hit != std::string::npos; hit = face.find(from, hit + to.size())) {
        face.replace(hit, from.size(), to);
      }
    }
    out += face;
    out += '\n';
  }
  return out;
}

std::string page_files_joined(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (const std::string_view piece : pieces) {
    if (!out.empty()) out += '\n';
    out += piece;
    if (!piece.ends_with('\n')) out += '\n';
  }
  return out;
}

std::string_view viewer_template() { return text_of(embedded::sharing_viewer_html()); }
std::string_view listener_template() { return text_of(embedded::sharing_listener_html()); }

}  // namespace tavro::app::sharing
